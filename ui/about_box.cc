/*
 * Builds a fixed-size dialog with a raised frame holding centred plain-text labels: the product
 * name, an optional Tamil line, the program version and, optionally, the engine version. Below
 * these come two link labels and an OK button that accepts the dialog. ShowAsSplash turns the same
 * dialog into a frameless splash screen that hides the button, closes itself after kSplashMs and
 * deletes itself on close.
 */
#include "ui/about_box.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/build_version.h"
#include "ui/core/tamil_text.h"
#include "ui/core/version_texts.h"
#include "ui/link_label.h"

namespace tavel::ui {
namespace {

QLabel* AddLabel(QVBoxLayout* layout, const QString& name, const QString& text) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignHCenter);
  // Plain text keeps the given strings from being read as rich text.
  label->setTextFormat(Qt::PlainText);
  layout->addWidget(label);
  return label;
}

}  // namespace

AboutBox::AboutBox(const AboutContent& content, QWidget* parent) : QDialog(parent) {
  setObjectName("AboutBox");
  setWindowTitle(content.caption);
  setWindowFlag(Qt::WindowStaysOnTopHint);

  auto* frame = new QFrame;
  frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* inner = new QVBoxLayout(frame);
  inner->setSpacing(8);
  inner->setContentsMargins(24, 18, 24, 18);

  QLabel* product = AddLabel(inner, "lblProduct", content.product);
  QFont big = product->font();
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  product->setFont(big);
  if (!content.tamilLine.empty()) {
    QLabel* tamil = AddLabel(inner, "lblTamil", QString::fromStdString(Caption(content.tamilLine)));
    QFont larger = tamil->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.25);
    tamil->setFont(larger);
  }
  const VersionNumbers version = BuildVersion();
  AddLabel(inner, "lblVersion", QString::fromStdString(ProgramVersionLine(version)));
  if (content.engineLine) AddLabel(inner, "lblDllVersion", QString::fromStdString(EngineVersionLine(version)));

  auto* site = new LinkLabel(QStringLiteral(TAVEL_MAKER_SITE), QStringLiteral(TAVEL_MAKER_SITE));
  site->setObjectName("lblWebSite");
  site->setAlignment(Qt::AlignHCenter);
  inner->addWidget(site);
  auto* mail = new LinkLabel(QStringLiteral(TAVEL_MAKER_MAIL), QStringLiteral("mailto:" TAVEL_MAKER_MAIL));
  mail->setObjectName("lblMail");
  mail->setAlignment(Qt::AlignHCenter);
  inner->addWidget(mail);

  ok_ = new QPushButton(tr("Ok"));
  ok_->setObjectName("btnOk");
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  inner->addWidget(ok_, 0, Qt::AlignHCenter);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(frame);
  // The dialog takes its size from its contents and cannot be resized.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // The timer is owned by the dialog and started only by ShowAsSplash.
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &QDialog::close);
}

void AboutBox::ShowAsSplash() {
  // setWindowFlags replaces every flag and hides a visible widget, which is why show() comes last.
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  // With this attribute, the close triggered by the timer also deletes the dialog.
  setAttribute(Qt::WA_DeleteOnClose);
  ok_->hide();
  timer_->start(kSplashMs);
  show();
}

}  // namespace tavel::ui
