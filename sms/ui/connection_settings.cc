/*
 * Dialog that maps each console port name to a Gammu connection and device. The constructor builds
 * one table row per entry of kConsolePorts, in that order, filled from the settings saved in the
 * data folder; Settings reads the rows back by the same index over a fresh load of that folder,
 * and btnOkClick saves the result and closes only when the save succeeds.
 */
#include "sms/ui/connection_settings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "sms/phone/gammu_ports.h"
#include "ui/messages.h"

namespace tavel::sms {
namespace {

// Uses the view's size, so the text need not be null-terminated.
QString Text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The serial devices present now: USB serial and modems, Bluetooth serial, then the
// board's own ports.
QStringList SerialDevices() {
  QStringList devices;
  const QDir dev(QStringLiteral("/dev"));
  for (const QString& pattern : {QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*"), QStringLiteral("rfcomm*")}) {
    // QDir::System lets entryList return device nodes, which are not regular files.
    for (const QString& name : dev.entryList({pattern}, QDir::System | QDir::Files)) devices << "/dev/" + name;
  }
  // ttyS0 to ttyS3 are listed whether or not they exist.
  for (int i = 0; i < 4; ++i) devices << QStringLiteral("/dev/ttyS%1").arg(i);
  return devices;
}

enum Column { kPort, kConnection, kDevice };

}  // namespace

TConnectionSettings::TConnectionSettings(std::filesystem::path dataFolder, QWidget* parent)
    : QDialog(parent), dataFolder_(std::move(dataFolder)) {
  setObjectName("TConnectionSettings");
  setWindowTitle(tr("Connection Settings"));
  const GammuSettings current = LoadGammuPorts(dataFolder_);
  const QStringList devices = SerialDevices();

  auto* intro = new QLabel(tr("What each port name of the console stands for on this computer. "
                              "\"Standard\" keeps the name's own meaning: COM1 infrared, COMnF the "
                              "phone maker's cable on serial port n."),
                           this);
  intro->setWordWrap(true);
  table_ = new QTableWidget(static_cast<int>(std::size(kConsolePorts)), 3, this);
  table_->setObjectName("tblPorts");
  table_->setHorizontalHeaderLabels({tr("Port"), tr("Connection"), tr("Device")});
  table_->verticalHeader()->hide();
  table_->setTabKeyNavigation(false);
  for (int row = 0; row < table_->rowCount(); ++row) {
    const std::string_view port = kConsolePorts[row];
    auto* name = new QTableWidgetItem(Text(port));
    // Only enabled: the port name can be neither edited nor selected.
    name->setFlags(Qt::ItemIsEnabled);
    table_->setItem(row, kPort, name);

    auto* connection = new QComboBox(table_);
    connection->setObjectName(QStringLiteral("cbConnection%1").arg(Text(port)));
    // The Standard entry's data is an empty string, which Settings reads as removing the port from
    // the saved settings.
    connection->addItem(tr("Standard"), QString());
    for (const auto& choice : kGammuConnections) connection->addItem(Text(choice.description), Text(choice.connection));
    auto* device = new QComboBox(table_);
    device->setObjectName(QStringLiteral("cbDevice%1").arg(Text(port)));
    device->setEditable(true);
    device->addItems(devices);
    // Starts blank rather than on the first listed device, so a port with no saved entry shows no
    // device.
    device->setCurrentText(QString());
    if (auto named = current.ports.find(port); named != current.ports.end()) {
      const int index = connection->findData(QString::fromStdString(named->second.connection));
      // A saved connection not among kGammuConnections falls back to Standard, though its saved
      // device text is still shown.
      connection->setCurrentIndex(index >= 0 ? index : 0);
      device->setCurrentText(QString::fromStdString(named->second.device));
    }
    // The device is editable only for a chosen connection; the lambda keeps that true as the
    // choice changes.
    device->setEnabled(connection->currentIndex() > 0);
    connect(connection, &QComboBox::currentIndexChanged, device, [device](int index) { device->setEnabled(index > 0); });
    table_->setCellWidget(row, kConnection, connection);
    table_->setCellWidget(row, kDevice, device);
  }
  table_->horizontalHeader()->setSectionResizeMode(kPort, QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setSectionResizeMode(kConnection, QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setSectionResizeMode(kDevice, QHeaderView::Stretch);
  table_->resizeRowsToContents();

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOk");
  connect(buttons, &QDialogButtonBox::accepted, this, &TConnectionSettings::btnOkClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addWidget(table_);
  layout->addWidget(buttons);
  resize(720, 340);
}

GammuSettings TConnectionSettings::Settings() const {
  // Ports named here that the table does not show (written by hand) are kept.
  GammuSettings settings = LoadGammuPorts(dataFolder_);
  for (int row = 0; row < table_->rowCount(); ++row) {
    const std::string port(kConsolePorts[row]);
    auto* connection = static_cast<QComboBox*>(table_->cellWidget(row, kConnection));
    auto* device = static_cast<QComboBox*>(table_->cellWidget(row, kDevice));
    const QString chosen = connection->currentData().toString();
    // Standard: the port's entry is erased, whatever device text was typed.
    if (chosen.isEmpty()) {
      settings.ports.erase(port);
    } else {
      GammuDevice& entry = settings.ports[port];
      entry.connection = chosen.toStdString();
      // The device text is trimmed and may be empty.
      entry.device = device->currentText().trimmed().toStdString();
    }
  }
  return settings;
}

void TConnectionSettings::btnOkClick() {
  // On a failed save the error is shown and the dialog stays open with its edits.
  if (auto saved = SaveGammuPorts(dataFolder_, Settings()); !saved) {
    ui::ShowError(windowTitle().toStdString(), saved.error().message, this);
    return;
  }
  accept();
}

}  // namespace tavel::sms
