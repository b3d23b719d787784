/*
 * Parses RTF from a byte source, one lexer token at a time, and feeds a RichTextSink with fonts,
 * formatted text runs, paragraph ends, pictures and the end of the document. Damage is recorded in
 * a ReadReport and reading carries on. Reader keeps a stack of GroupState: each "{" pushes a copy
 * of the current state and each "}" pops it, so formatting set inside a group is undone when the
 * group closes. The destination of the current state decides where text goes. Body text collects
 * in one run with one resolved CharFormat, which is flushed to the sink when the format changes,
 * at a paragraph end, before a picture and at the end. The font list is sent to the sink before
 * the first text or picture that follows new fonts.
 */
#include "editor/core/rtf_reader.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "tavel/cp1252.h"
#include "tavel/utf.h"

namespace tavel::editor {
namespace {

using rtf::Token;
using rtf::TokenKind;

// Where the text of the current group goes. Child groups inherit it with the copied state.
// CloseGroup acts only when a group's destination differs from its parent's, that is, when the
// group that started the destination closes.
enum class Destination : uint8_t {
  kBody,
  kSkip,
  kFontTable,
  kColorTable,
  kPicture,
  kListText,          // the rendered number or bullet of a list paragraph
  kBulletDescriptor,  // {\*\pn ...}: old-style paragraph numbering
};

// What a known control word does. The destination actions are handled even after "\*" and inside
// skipped groups. All other actions are ignored in kSkip groups.
enum class Action : uint8_t {
  // destinations
  kFontTable, kColorTable, kPicture, kListText, kBulletDescriptor, kReadDestination,
  kSkipDestination,
  // document and font table
  kRtf, kDeff, kCharset, kRed, kGreen, kBlue,
  // characters
  kPlain, kFont, kSize, kBold, kItalic, kUnderline, kUnderlineNone, kStrike, kColor,
  kHidden, kUnicodeSkip, kUnicode, kAssocFont, kAssocSize, kAssocBold, kAssocItalic,
  // paragraphs
  kPard, kLeft, kCenter, kRight, kJustify, kFirstIndent, kLeftIndent, kRightIndent,
  kTabStop, kPageBreakBefore, kBulletLevel,
  // special characters and breaks
  kPar, kLine, kPage, kTab, kCell, kRow, kByte, kChar,
  // pictures
  kPng, kJpeg, kWidthGoal, kHeightGoal, kScaleX, kScaleY,
};

struct WordEntry {
  std::string_view word;
  Action action;
  // Unused (zero) for every action other than kByte and kChar.
  uint16_t value = 0;  // kByte: the byte; kChar: the character
};

// Sorted by word for binary search.
// The typographic control words stand for the Windows-1252 bytes they would be in an
// 8-bit font, so that 8-bit Tamil text whose bytes a writer turned into "\ldblquote " and
// the like comes back as the same bytes of its font.
constexpr WordEntry kWords[] = {
    {"ab", Action::kAssocBold},
    {"af", Action::kAssocFont},
    {"afs", Action::kAssocSize},
    {"ai", Action::kAssocItalic},
    {"annotation", Action::kSkipDestination},
    {"atnauthor", Action::kSkipDestination},
    {"atnid", Action::kSkipDestination},
    {"author", Action::kSkipDestination},
    {"b", Action::kBold},
    {"bkmkend", Action::kSkipDestination},
    {"bkmkstart", Action::kSkipDestination},
    {"blue", Action::kBlue},
    {"bullet", Action::kByte, 0x95},
    {"buptim", Action::kSkipDestination},
    {"cell", Action::kCell},
    {"cf", Action::kColor},
    {"colortbl", Action::kColorTable},
    {"comment", Action::kSkipDestination},
    {"creatim", Action::kSkipDestination},
    {"deff", Action::kDeff},
    {"doccomm", Action::kSkipDestination},
    {"emdash", Action::kByte, 0x97},
    {"emspace", Action::kChar, 0x2003},
    {"endash", Action::kByte, 0x96},
    {"enspace", Action::kChar, 0x2002},
    {"f", Action::kFont},
    {"fcharset", Action::kCharset},
    {"fi", Action::kFirstIndent},
    {"fldinst", Action::kSkipDestination},
    {"fonttbl", Action::kFontTable},
    {"footer", Action::kSkipDestination},
    {"footerf", Action::kSkipDestination},
    {"footerl", Action::kSkipDestination},
    {"footerr", Action::kSkipDestination},
    {"footnote", Action::kSkipDestination},
    {"fs", Action::kSize},
    {"ftncn", Action::kSkipDestination},
    {"ftnsep", Action::kSkipDestination},
    {"ftnsepc", Action::kSkipDestination},
    {"green", Action::kGreen},
    {"header", Action::kSkipDestination},
    {"headerf", Action::kSkipDestination},
    {"headerl", Action::kSkipDestination},
    {"headerr", Action::kSkipDestination},
    {"i", Action::kItalic},
    {"info", Action::kSkipDestination},
    {"jpegblip", Action::kJpeg},
    {"keywords", Action::kSkipDestination},
    {"ldblquote", Action::kByte, 0x93},
    {"li", Action::kLeftIndent},
    {"line", Action::kLine},
    {"listoverridetable", Action::kSkipDestination},
    {"listtable", Action::kSkipDestination},
    {"listtext", Action::kListText},
    {"lquote", Action::kByte, 0x91},
    {"nestcell", Action::kCell},
    {"nestrow", Action::kRow},
    {"nonshppict", Action::kSkipDestination},
    {"objdata", Action::kSkipDestination},
    {"operator", Action::kSkipDestination},
    {"page", Action::kPage},
    {"pagebb", Action::kPageBreakBefore},
    {"par", Action::kPar},
    {"pard", Action::kPard},
    {"pichgoal", Action::kHeightGoal},
    {"picscalex", Action::kScaleX},
    {"picscaley", Action::kScaleY},
    {"pict", Action::kPicture},
    {"picwgoal", Action::kWidthGoal},
    {"plain", Action::kPlain},
    {"pn", Action::kBulletDescriptor},
    {"pngblip", Action::kPng},
    {"pnlvlblt", Action::kBulletLevel},
    {"pntext", Action::kListText},
    {"printim", Action::kSkipDestination},
    {"private", Action::kSkipDestination},
    {"qc", Action::kCenter},
    {"qj", Action::kJustify},
    {"ql", Action::kLeft},
    {"qr", Action::kRight},
    {"rdblquote", Action::kByte, 0x94},
    {"red", Action::kRed},
    {"revtim", Action::kSkipDestination},
    {"ri", Action::kRightIndent},
    {"row", Action::kRow},
    {"rquote", Action::kByte, 0x92},
    {"rtf", Action::kRtf},
    {"rxe", Action::kSkipDestination},
    {"sect", Action::kPar},
    {"shppict", Action::kReadDestination},
    {"strike", Action::kStrike},
    {"striked", Action::kStrike},
    {"stylesheet", Action::kSkipDestination},
    {"subject", Action::kSkipDestination},
    {"tab", Action::kTab},
    {"tc", Action::kSkipDestination},
    {"template", Action::kSkipDestination},
    {"title", Action::kSkipDestination},
    {"tx", Action::kTabStop},
    {"txe", Action::kSkipDestination},
    {"u", Action::kUnicode},
    {"uc", Action::kUnicodeSkip},
    {"ul", Action::kUnderline},
    {"uld", Action::kUnderline},
    {"uldash", Action::kUnderline},
    {"uldashd", Action::kUnderline},
    {"uldashdd", Action::kUnderline},
    {"uldb", Action::kUnderline},
    {"ulhwave", Action::kUnderline},
    {"ulldash", Action::kUnderline},
    {"ulnone", Action::kUnderlineNone},
    {"ulth", Action::kUnderline},
    {"ulthd", Action::kUnderline},
    {"ulthdash", Action::kUnderline},
    {"ulthdashd", Action::kUnderline},
    {"ulthdashdd", Action::kUnderline},
    {"ulthldash", Action::kUnderline},
    {"ululdbwave", Action::kUnderline},
    {"ulw", Action::kUnderline},
    {"ulwave", Action::kUnderline},
    {"v", Action::kHidden},
    {"xe", Action::kSkipDestination},
};

// Uses a strict "<", so a duplicate word fails the check just as an out-of-order one does, and the
// build stops at the static_assert.
constexpr bool WordsSorted() {
  for (size_t i = 1; i < std::size(kWords); ++i) {
    if (!(kWords[i - 1].word < kWords[i].word)) return false;
  }
  return true;
}
static_assert(WordsSorted());

// Returns the exact entry, or null for an unknown word. For "uld" the lower bound lands on "uld"
// itself, not on "ul", because the match must be equal.
const WordEntry* FindWord(std::string_view word) {
  const auto* it = std::lower_bound(std::begin(kWords), std::end(kWords), word,
                                    [](const WordEntry& e, std::string_view w) { return e.word < w; });
  return it != std::end(kWords) && it->word == word ? it : nullptr;
}

// Cap on stack_ size. Groups deeper than this are only counted in overflowDepth_, and their
// contents are read with the state of the deepest kept group.
constexpr size_t kMaxDepth = 1000;
// Fits the uint8_t tabCount. \tx words beyond this many in one paragraph are dropped.
constexpr size_t kMaxTabStops = 64;
constexpr int32_t kMaxIndent = 31680;  // 22 inches, as far as a page goes
// Upper bound for \fs and \afs. A parameter of 0 or below becomes 1.
constexpr int kMaxHalfPoints = 3276;   // the largest size the editor offers

// Writers give complex scripts such as Tamil their own "associated" font, size, bold and
// italic (\af, \afs, \ab, \ai); where a document sets them they apply to those scripts.
struct Associated {
  // Each value applies only when its *Set flag is true. Otherwise Resolved falls back to the plain
  // character property of the same kind.
  int32_t fontNumber = 0;
  int halfPoints = 24;
  bool bold = false;
  bool italic = false;
  bool fontSet = false;
  bool sizeSet = false;
  bool boldSet = false;
  bool italicSet = false;
};

struct CharState {
  int32_t fontNumber = 0;
  int halfPoints = 24;
  bool bold = false;
  bool italic = false;
  Associated associated;
  bool underline = false;
  bool strike = false;
  bool hidden = false;
  // Index into colors_. Resolved gives no colour when it is out of range or names an entry without
  // components.
  int32_t colorIndex = 0;
};

struct ParaState {
  Alignment alignment = Alignment::kLeft;
  int32_t firstIndent = 0;
  int32_t leftIndent = 0;
  int32_t rightIndent = 0;
  bool bullet = false;
  bool pageBreakBefore = false;
  // Number of filled entries of tabs, in the order the \tx words came. They are sorted only when
  // copied out in FillParagraph.
  uint8_t tabCount = 0;
  std::array<int32_t, kMaxTabStops> tabs{};
};

struct GroupState {
  Destination destination = Destination::kBody;
  uint8_t unicodeSkip = 1;
  CharState chars;
  ParaState para;
};

// Keeps indents within plus or minus kMaxIndent, so an indent of -40000 twips becomes -31680.
int32_t ClampIndent(int32_t v) { return std::clamp(v, -kMaxIndent, kMaxIndent); }

// True for an empty string as well as for one made only of spaces.
bool IsSpaceOnly(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// A list paragraph's rendered label is a bullet when it is a single symbol; numbers and
// letters ("1.", "a)") stay readable as text.
bool IsBulletLabel(std::u16string_view label) {
  size_t n = 0;
  char16_t symbol = 0;
  for (char16_t c : label) {
    if (c == u'\t' || c == u' ') continue;
    symbol = c;
    ++n;
  }
  return n == 1 && !(symbol >= u'0' && symbol <= u'9');
}

// Hebrew to Sinhala: the scripts that writers format through the associated properties.
bool IsComplexScript(char16_t c) { return c >= 0x0590 && c <= 0x0DFF; }

// 8-bit text is kept as the Windows-1252 characters of its bytes.
char16_t ByteChar(unsigned char b) {
  // Bytes below 0x80 map to themselves; higher bytes go through the Windows-1252 table.
  return b < 0x80 ? char16_t{b} : static_cast<char16_t>(Cp1252ToUnicode(b));
}

// Returns -1 for any character that is not a hexadecimal digit, and callers skip those.
int HexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Reader {
 public:
  // The first stack entry is the state outside every group. CloseGroup never pops it, so state()
  // always has an entry to return.
  Reader(rtf::ByteSource& source, RichTextSink& sink) : lexer_(source), sink_(sink) {
    stack_.reserve(64);
    stack_.emplace_back();
  }

  Result<ReadReport> Run();

 private:
  GroupState& state() { return stack_.back(); }
  void Problem(std::string what);
  void OpenGroup();
  void CloseGroup();
  void ControlWord(const Token& token);
  void ControlSymbol(unsigned char symbol);
  void Text(std::string_view bytes);
  void Byte(unsigned char byte);
  void Unit(char16_t unit);
  void FontNameChar(char16_t unit);
  void BodyUnits(std::u16string_view units, bool complex = false);
  const CharFormat& Resolved(bool complex = false);
  int FontIndex(int32_t number) const;
  void FlushRun();
  void EndParagraph();
  void FillParagraph(const ParaState& para);
  void CommitFont();
  void FontsComplete();
  void CommitColor();
  void EmitPicture();
  // Must run after any change to the current CharState, to fonts_, or to which state is on top.
  // Otherwise Resolved returns a cached format that is out of date.
  void CharsChanged() { resolvedValid_[0] = resolvedValid_[1] = false; }

  rtf::RtfLexer lexer_;
  RichTextSink& sink_;
  ReadReport report_;
  std::vector<GroupState> stack_;  // [0] is the state outside every group
  // Lets braces beyond the depth cap still pair up, so that closing them pops nothing.
  size_t overflowDepth_ = 0;       // groups opened beyond kMaxDepth
  bool starPending_ = false;       // "{\*" seen, its control word not yet
  // kNone until the first "{", then kBrace, then kChecked after the next token that is not a line
  // end.
  enum class Header : uint8_t { kNone, kBrace, kChecked } headerState_ = Header::kNone;
  // Set by \rtf directly inside the outermost group. Until then, closing back to depth zero does
  // not end the document.
  bool sawRtfGroup_ = false;
  bool ended_ = false;  // the outermost group has closed
  uint32_t skipUnits_ = 0;
  // Byte offset recorded with each Problem.
  uint64_t tokenStart_ = 0;  // where the token being handled begins

  // Font and colour tables.
  int32_t defaultFontNumber_ = 0;
  // Fonts in table order; their positions are the font indices given to the sink. fontIndex_ maps
  // an RTF font number to that position. deliveredFonts_ is how many of them the sink has already
  // been sent.
  std::vector<FontInfo> fonts_;
  std::vector<std::pair<int32_t, int>> fontIndex_;  // (number, index), sorted by number
  size_t deliveredFonts_ = 0;
  int32_t entryNumber_ = 0;
  int entryCharset_ = 0;
  std::string entryName_;
  bool entryOpen_ = false;
  // One entry per ";" in the colour table. The bool is false when the entry had no \red, \green or
  // \blue word.
  std::vector<std::pair<bool, Rgb>> colors_;
  Rgb entryColor_;
  bool entryHasColor_ = false;

  // The run being collected and the paragraph it belongs to.
  std::u16string run_;
  CharFormat runFormat_;
  // Cached results of Resolved, one for ordinary text and one for complex scripts, each valid
  // until CharsChanged.
  CharFormat resolved_[2];  // [1]: for complex scripts
  bool resolvedValid_[2] = {false, false};
  bool paragraphOpen_ = false;
  bool pendingPageBreak_ = false;
  // Number of \cell words not yet written. BodyUnits and EmitPicture turn them into tabs before
  // the next content, and a paragraph end drops them.
  uint32_t pendingCells_ = 0;
  ParagraphFormat paraOut_;

  // Destinations being collected.
  std::u16string listLabel_;
  bool bulletLevel_ = false;
  Picture picture_;
  // The first half of a hexadecimal byte of picture data, or -1 when no half is waiting. An odd
  // digit at the end of one text token pairs with the first digit of the next.
  int hexHigh_ = -1;
  // Percentages from \picscalex and \picscaley, applied to the goal sizes in EmitPicture.
  int32_t scaleX_ = 100;
  int32_t scaleY_ = 100;
};

// Keeps only the first kKeptProblems problems, with their offsets, but counts every one, so
// Message can report the total.
void Reader::Problem(std::string what) {
  if (report_.problems.size() < ReadReport::kKeptProblems) {
    report_.problems.push_back({tokenStart_, std::move(what)});
  }
  ++report_.problemCount;
}

// The main loop. A lexer error ends the read and returns that error instead of a report. Each
// other token goes, in order, through the header check, the end-of-document check, Unicode
// fallback skipping, the dispatch by kind, and the "\*" bookkeeping.
Result<ReadReport> Reader::Run() {
  bool starSeen = false;
  while (true) {
    tokenStart_ = lexer_.consumed();
    auto next = lexer_.Next();
    if (!next) return next.error();
    const Token& token = *next;
    if (token.kind == TokenKind::kEnd) break;
    // Line ends never count toward the check. For "{\rtf1" the brace moves the state to kBrace and
    // the control word passes. A first token such as text or "}" logs one problem, and reading
    // carries on.
    if (headerState_ != Header::kChecked && token.kind != TokenKind::kLineEnd) {
      // "{\rtf" must open the document; anything else is read on as best it can be.
      if (headerState_ == Header::kNone && token.kind == TokenKind::kGroupOpen) {
        headerState_ = Header::kBrace;
      } else {
        if (token.kind != TokenKind::kControlWord || token.word != "rtf") {
          Problem("the document does not begin with {\\rtf");
        }
        headerState_ = Header::kChecked;
      }
    }
    // Once the outermost group has closed, only line ends, control characters and spaces are
    // allowed. Anything else is logged once and stops the read, keeping what was loaded.
    if (ended_) {
      if (token.kind == TokenKind::kLineEnd || token.kind == TokenKind::kControlChar ||
          (token.kind == TokenKind::kText && IsSpaceOnly(token.raw))) {
        continue;
      }
      Problem("text after the end of the document");
      break;
    }
    // A Unicode character's fallback: characters, escapes and control words, up to the
    // end of the group.
    if (skipUnits_ > 0) {
      switch (token.kind) {
        case TokenKind::kText:
          if (token.raw.size() <= skipUnits_) {
            skipUnits_ -= static_cast<uint32_t>(token.raw.size());
            continue;
          } else {
            const std::string_view rest = token.raw.substr(skipUnits_);
            skipUnits_ = 0;
            Text(rest);
            continue;
          }
        case TokenKind::kHexByte:
        case TokenKind::kControlSymbol:
        case TokenKind::kControlChar:
          --skipUnits_;
          continue;
        case TokenKind::kControlWord:
          if (token.word != "u") {
            --skipUnits_;
            continue;
          }
          break;
        case TokenKind::kLineEnd:
          continue;
        // Braces, binary data and the end of input end the fallback at once.
        default:
          skipUnits_ = 0;
          break;
      }
    }
    // Whether "\*" was pending before this token. It is false on the "\*" token itself, so only
    // the token that follows it is tested below.
    starSeen = starPending_;
    switch (token.kind) {
      case TokenKind::kGroupOpen:
        OpenGroup();
        break;
      case TokenKind::kGroupClose:
        CloseGroup();
        break;
      case TokenKind::kControlWord:
        ControlWord(token);
        break;
      case TokenKind::kControlSymbol:
        // The lexer gives a bare "\'" as a control symbol. It is logged here, and ControlSymbol
        // then ignores it.
        if (token.byte == '\'') Problem("a \\' escape without two hexadecimal digits");
        ControlSymbol(token.byte);
        break;
      case TokenKind::kHexByte:
        Byte(token.byte);
        break;
      case TokenKind::kText:
        Text(token.raw);
        break;
      case TokenKind::kControlChar:
        // Tab is the only control character that becomes text; the others are dropped.
        if (token.raw[0] == '\t') Unit(u'\t');
        break;
      case TokenKind::kBinary:
        // \bin data is kept only inside a picture and is appended raw, with no hexadecimal
        // decoding.
        if (state().destination == Destination::kPicture) picture_.data.append(token.raw);
        break;
      case TokenKind::kLineEnd:
      case TokenKind::kEnd:
        break;
    }
    // "\*" marks the next control word as a destination to skip unless it is known; any
    // other token after it ends that.
    if (starSeen && starPending_ && token.kind != TokenKind::kLineEnd) {
      starPending_ = false;
      state().destination = Destination::kSkip;
    }
  }
  tokenStart_ = lexer_.consumed();
  // Counts both stacked and overflowed groups. With three states on the stack and no overflow, the
  // message says "2 open groups".
  if (!ended_ && stack_.size() + overflowDepth_ > 1) {
    const size_t open = stack_.size() - 1 + overflowDepth_;
    Problem("the document ends inside " + std::to_string(open) +
            (open == 1 ? " open group" : " open groups"));
  }
  FlushRun();
  // The last paragraph takes the paragraph state in force at the end. paragraphOpen_ tells the
  // sink whether that paragraph has any content that was never ended.
  FillParagraph(state().para);
  paraOut_.pageBreakBefore = paraOut_.pageBreakBefore || pendingPageBreak_;
  sink_.EndDocument(paraOut_, paragraphOpen_);
  return std::move(report_);
}

void Reader::OpenGroup() {
  // A brace ends any Unicode fallback.
  skipUnits_ = 0;
  if (stack_.size() > kMaxDepth) {
    // Logged only when the overflow starts, not again for each deeper group.
    if (overflowDepth_ == 0) Problem("groups nested deeper than " + std::to_string(kMaxDepth));
    ++overflowDepth_;
    return;
  }
  stack_.push_back(stack_.back());
}

void Reader::CloseGroup() {
  skipUnits_ = 0;
  starPending_ = false;
  // Overflowed groups close first, so the stacked states line up with their own braces again.
  if (overflowDepth_ > 0) {
    --overflowDepth_;
    return;
  }
  if (stack_.size() == 1) {
    Problem("a closing brace without its opening brace");
    return;
  }
  const Destination closing = state().destination;
  const Destination parent = stack_[stack_.size() - 2].destination;
  // Equal destinations mean a nested group inside the same destination, which needs no action. The
  // font table delivers its fonts when it ends. A picture is sent to the sink. A descriptor that
  // held \pnlvlblt marks the enclosing paragraph as a bullet.
  if (closing != parent) {
    switch (closing) {
      case Destination::kFontTable:
        CommitFont();
        FontsComplete();
        break;
      case Destination::kPicture:
        EmitPicture();
        break;
      case Destination::kBulletDescriptor:
        if (bulletLevel_) stack_[stack_.size() - 2].para.bullet = true;
        bulletLevel_ = false;
        break;
      default:
        break;
    }
  } else if (closing == Destination::kFontTable) {
    CommitFont();  // an entry written as its own group
  }
  // Worked out before the pop, while the closing state is still on top. BodyUnits after the pop
  // writes the label into the parent's destination and format, because CharsChanged has already
  // cleared the cache.
  const bool labelEnds = closing == Destination::kListText && parent != closing;
  stack_.pop_back();
  CharsChanged();
  if (labelEnds) {
    if (IsBulletLabel(listLabel_)) {
      state().para.bullet = true;
    } else {
      BodyUnits(listLabel_);
    }
    listLabel_.clear();
  }
  // Back at the outer state after \rtf was seen, so any later content is trailing text.
  if (stack_.size() == 1 && sawRtfGroup_) ended_ = true;
}

void Reader::ControlWord(const Token& token) {
  const WordEntry* entry = FindWord(token.word);
  GroupState& s = state();
  const bool starred = starPending_;
  starPending_ = false;
  // An unknown word is ignored, unless it came right after "\*", which makes the whole group
  // skipped.
  if (entry == nullptr) {
    if (starred) s.destination = Destination::kSkip;
    return;
  }
  const int32_t p = token.param;
  // "\b" and "\b1" turn a property on; "\b0" turns it off.
  const bool on = !token.has_param || p != 0;
  const Destination d = s.destination;
  switch (entry->action) {
    case Action::kFontTable:
      // A table word inside a skipped group leaves the group skipped.
      if (d != Destination::kSkip) s.destination = Destination::kFontTable;
      return;
    case Action::kColorTable:
      if (d != Destination::kSkip) s.destination = Destination::kColorTable;
      return;
    case Action::kPicture:
      // Pictures, list labels and bullet descriptors are read only directly from the body.
      // Anywhere else their group is skipped.
      if (d == Destination::kBody) {
        s.destination = Destination::kPicture;
        picture_ = Picture{};
        hexHigh_ = -1;
        scaleX_ = scaleY_ = 100;
      } else {
        s.destination = Destination::kSkip;
      }
      return;
    case Action::kListText:
      if (d == Destination::kBody) {
        s.destination = Destination::kListText;
        listLabel_.clear();
      } else {
        s.destination = Destination::kSkip;
      }
      return;
    case Action::kBulletDescriptor:
      if (d == Destination::kBody) {
        s.destination = Destination::kBulletDescriptor;
        bulletLevel_ = false;
      } else {
        s.destination = Destination::kSkip;
      }
      return;
    // Keeps the parent's destination and clears the pending "\*", so "{\*\shppict{\pict ...}}" is
    // read as body with its picture.
    case Action::kReadDestination:
      return;
    case Action::kSkipDestination:
      s.destination = Destination::kSkip;
      return;
    default:
      break;
  }
  if (starred) {
    // A known word that is no destination after "\*": the group is still unknown.
    s.destination = Destination::kSkip;
    return;
  }
  // Every remaining action is ignored inside skipped groups.
  if (d == Destination::kSkip) return;

  switch (entry->action) {
    case Action::kRtf:
      // A stack of size two means the current group is the outermost one.
      if (stack_.size() == 2) sawRtfGroup_ = true;
      return;
    case Action::kDeff:
      defaultFontNumber_ = p;
      // Until fonts are delivered, the default font number is set in every open state, including
      // the outermost one, so groups already open use it. After delivery it only sets what \plain
      // uses.
      if (deliveredFonts_ == 0) {
        for (GroupState& g : stack_) g.chars.fontNumber = p;
        CharsChanged();
      }
      return;
    case Action::kCharset:
      // Charset values are kept only for font table entries.
      if (d == Destination::kFontTable) entryCharset_ = p;
      return;
    case Action::kRed:
    case Action::kGreen:
    case Action::kBlue:
      if (d == Destination::kColorTable) {
        // Components are clamped, so "\red300" gives 255. The entry counts as coloured even when
        // every component is 0.
        const auto v = static_cast<uint8_t>(std::clamp(p, 0, 255));
        if (entry->action == Action::kRed) entryColor_.red = v;
        if (entry->action == Action::kGreen) entryColor_.green = v;
        if (entry->action == Action::kBlue) entryColor_.blue = v;
        entryHasColor_ = true;
      }
      return;
    case Action::kFont:
      if (d == Destination::kFontTable) {
        // A new \f in the table commits the previous entry first. Elsewhere it selects a font by
        // number, which Resolved later maps to an index.
        CommitFont();
        entryNumber_ = p;
        entryOpen_ = true;
      } else {
        s.chars.fontNumber = p;
        CharsChanged();
      }
      return;
    case Action::kUnicodeSkip:
      s.unicodeSkip = static_cast<uint8_t>(std::clamp(p, 0, 16));
      return;
    case Action::kUnicode: {
      int32_t v = p;
      if (v < 0) v += 65536;
      Unit(v >= 0 && v <= 0xFFFF ? static_cast<char16_t>(v) : u'\uFFFD');
      skipUnits_ = s.unicodeSkip;
      return;
    }
    case Action::kByte:
      Byte(static_cast<unsigned char>(entry->value));
      return;
    case Action::kChar:
      Unit(static_cast<char16_t>(entry->value));
      return;
    case Action::kPng:
      if (d == Destination::kPicture) picture_.kind = PictureKind::kPng;
      return;
    case Action::kJpeg:
      if (d == Destination::kPicture) picture_.kind = PictureKind::kJpeg;
      return;
    case Action::kWidthGoal:
      // Goal sizes are clamped to 0..kMaxIndent twips. EmitPicture scales only those above zero.
      if (d == Destination::kPicture) picture_.widthTwips = std::clamp(p, 0, kMaxIndent);
      return;
    case Action::kHeightGoal:
      if (d == Destination::kPicture) picture_.heightTwips = std::clamp(p, 0, kMaxIndent);
      return;
    case Action::kScaleX:
      // Scale factors are clamped to 1..1000 percent.
      if (d == Destination::kPicture) scaleX_ = std::clamp(p, 1, 1000);
      return;
    case Action::kScaleY:
      if (d == Destination::kPicture) scaleY_ = std::clamp(p, 1, 1000);
      return;
    case Action::kBulletLevel:
      if (d == Destination::kBulletDescriptor) bulletLevel_ = true;
      return;
    default:
      break;
  }
  // Everything below formats or breaks the body.
  if (d != Destination::kBody && d != Destination::kListText && d != Destination::kPicture) return;
  CharState& c = s.chars;
  ParaState& para = s.para;
  switch (entry->action) {
    case Action::kPlain:
      // Resets every character property, including hidden, colour and the associated values, to
      // its default, but keeps the document's default font.
      c = CharState{};
      c.fontNumber = defaultFontNumber_;
      break;
    case Action::kSize:
      // "\fs" without a parameter restores 24 half points.
      c.halfPoints = token.has_param ? std::clamp(p, 1, kMaxHalfPoints) : 24;
      break;
    case Action::kAssocFont:
      c.associated.fontNumber = p;
      c.associated.fontSet = true;
      break;
    case Action::kAssocSize:
      c.associated.halfPoints = token.has_param ? std::clamp(p, 1, kMaxHalfPoints) : 24;
      c.associated.sizeSet = true;
      break;
    case Action::kAssocBold:
      c.associated.bold = on;
      c.associated.boldSet = true;
      break;
    case Action::kAssocItalic:
      c.associated.italic = on;
      c.associated.italicSet = true;
      break;
    case Action::kBold:
      c.bold = on;
      break;
    case Action::kItalic:
      c.italic = on;
      break;
    case Action::kUnderline:
      c.underline = on;
      break;
    case Action::kUnderlineNone:
      c.underline = false;
      break;
    case Action::kStrike:
      c.strike = on;
      break;
    case Action::kHidden:
      c.hidden = on;
      break;
    case Action::kColor:
      c.colorIndex = p;
      break;
    case Action::kPard: {
      para = ParaState{};
      break;
    }
    case Action::kLeft:
      para.alignment = Alignment::kLeft;
      break;
    case Action::kCenter:
      para.alignment = Alignment::kCenter;
      break;
    case Action::kRight:
      para.alignment = Alignment::kRight;
      break;
    case Action::kJustify:
      para.alignment = Alignment::kJustify;
      break;
    case Action::kFirstIndent:
      para.firstIndent = ClampIndent(p);
      break;
    case Action::kLeftIndent:
      para.leftIndent = ClampIndent(p);
      break;
    case Action::kRightIndent:
      para.rightIndent = ClampIndent(p);
      break;
    case Action::kTabStop:
      // The stop is stored in the order it came and clamped to 0..kMaxIndent. FillParagraph sorts
      // the stops later.
      if (para.tabCount < kMaxTabStops) para.tabs[para.tabCount++] = std::clamp(p, 0, kMaxIndent);
      break;
    case Action::kPageBreakBefore:
      para.pageBreakBefore = on;
      break;
    default:
      break;
  }
  // Runs for every action that reaches this point, breaks included, so the next text resolves its
  // format again.
  CharsChanged();
  // Breaks act only in the body. In a list label or a picture, \par, \tab and the like are
  // dropped.
  if (d != Destination::kBody) return;
  switch (entry->action) {
    case Action::kPar:
      EndParagraph();
      break;
    case Action::kLine:
      Unit(kLineSeparator);
      break;
    case Action::kTab:
      Unit(u'\t');
      break;
    case Action::kPage:
      // \page ends an open paragraph and marks the next paragraph to be sent as starting on a new
      // page.
      if (paragraphOpen_) EndParagraph();
      pendingPageBreak_ = true;
      break;
    case Action::kCell:
      // A cell becomes a tab only when more content follows in the row. So "\cell\row" adds no
      // trailing tab, because \row clears the count before ending the paragraph.
      ++pendingCells_;
      paragraphOpen_ = true;
      break;
    case Action::kRow:
      pendingCells_ = 0;
      EndParagraph();
      break;
    default:
      break;
  }
}

// "\*" only arms starPending_; ControlWord and Run decide what it means.
void Reader::ControlSymbol(unsigned char symbol) {
  switch (symbol) {
    case '*':
      starPending_ = true;
      break;
    case '\\':
    case '{':
    case '}':
      // Escaped "\\", "{" and "}" are literal characters.
      Unit(symbol);
      break;
    case '~':
      // "\~" is a no-break space, "\-" a soft hyphen and "\_" a non-breaking hyphen.
      Unit(u'\u00A0');
      break;
    case '-':
      Unit(u'\u00AD');
      break;
    case '_':
      Unit(u'\u2011');
      break;
    case '\n':
    case '\r':
      // A backslash before a line end acts like \par, but only in the body.
      if (state().destination == Destination::kBody) EndParagraph();
      break;
    case '\t':
      Unit(u'\t');
      break;
    default:
      break;
  }
}

void Reader::Text(std::string_view bytes) {
  switch (state().destination) {
    case Destination::kBody:
    case Destination::kListText: {
      // Hidden text is dropped at once. Visible bytes are converted through a 256-unit stack
      // buffer, so a 600-byte token goes out as 256, 256 and 88 units. Text tokens always use the
      // ordinary, not the complex-script, format.
      if (state().chars.hidden) return;
      // One run per token: the common case of plain text costs one format check.
      char16_t buffer[256];
      while (!bytes.empty()) {
        const size_t n = std::min(bytes.size(), std::size(buffer));
        for (size_t i = 0; i < n; ++i) buffer[i] = ByteChar(static_cast<unsigned char>(bytes[i]));
        BodyUnits(std::u16string_view(buffer, n));
        bytes.remove_prefix(n);
      }
      return;
    }
    case Destination::kFontTable:
      for (char ch : bytes) {
        // ";" closes the current font entry. All other bytes, spaces included, join its name, and
        // CommitFont trims the spaces later.
        if (ch == ';') {
          CommitFont();
        } else {
          FontNameChar(ByteChar(static_cast<unsigned char>(ch)));
        }
      }
      return;
    case Destination::kColorTable:
      // Components come from control words, so only ";" matters here. A table that begins with ";"
      // gets an uncoloured entry 0.
      for (char ch : bytes) {
        if (ch == ';') CommitColor();
      }
      return;
    case Destination::kPicture:
      for (char ch : bytes) {
        // Non-hex bytes such as spaces and line breaks between digits are skipped, and each pair
        // of digits makes one byte: "8" and "9" give 0x89.
        const int v = HexDigit(static_cast<unsigned char>(ch));
        if (v < 0) continue;
        if (hexHigh_ < 0) {
          hexHigh_ = v;
        } else {
          picture_.data.push_back(static_cast<char>(hexHigh_ * 16 + v));
          hexHigh_ = -1;
        }
      }
      return;
    case Destination::kSkip:
    case Destination::kBulletDescriptor:
      return;
  }
}

void Reader::Byte(unsigned char byte) { Unit(ByteChar(byte)); }

void Reader::FontNameChar(char16_t unit) {
  // A name without its own "\f" takes the next number.
  if (!entryOpen_) {
    entryOpen_ = true;
    entryNumber_ = static_cast<int32_t>(fonts_.size());
  }
  AppendUtf8(entryName_, unit);
}

void Reader::Unit(char16_t unit) {
  switch (state().destination) {
    case Destination::kBody:
    case Destination::kListText:
      if (!state().chars.hidden) BodyUnits(std::u16string_view(&unit, 1), IsComplexScript(unit));
      return;
    case Destination::kFontTable:
      FontNameChar(unit);
      return;
    default:
      return;
  }
}

void Reader::BodyUnits(std::u16string_view units, bool complex) {
  if (units.empty()) return;
  // Label text is held until its group closes, where CloseGroup decides between a bullet flag and
  // plain text.
  if (state().destination == Destination::kListText) {
    listLabel_.append(units);
    return;
  }
  const CharFormat& format = Resolved(complex);
  // A change of format flushes the run. The next run starts with the new format, and pending cells
  // become tabs at its head: "\cell\cell x" gives "\t\tx".
  if (!run_.empty() && !(format == runFormat_)) FlushRun();
  if (run_.empty()) runFormat_ = format;
  for (; pendingCells_ > 0; --pendingCells_) run_.push_back(u'\t');
  run_.append(units);
  paragraphOpen_ = true;
}

// Returns -1 when the number is not in the table, for example text in \f9 when the table has no
// \f9.
int Reader::FontIndex(int32_t number) const {
  const auto it = std::lower_bound(fontIndex_.begin(), fontIndex_.end(), number,
                                   [](const auto& e, int32_t n) { return e.first < n; });
  return it != fontIndex_.end() && it->first == number ? it->second : -1;
}

// Builds the format from the current CharState once and caches it. For complex scripts, each
// associated value replaces the plain one only where its *Set flag is true.
const CharFormat& Reader::Resolved(bool complex) {
  CharFormat& r = resolved_[complex];
  if (resolvedValid_[complex]) return r;
  const CharState& c = state().chars;
  const Associated& a = c.associated;
  r.font = FontIndex(complex && a.fontSet ? a.fontNumber : c.fontNumber);
  r.halfPoints = complex && a.sizeSet ? a.halfPoints : c.halfPoints;
  r.bold = complex && a.boldSet ? a.bold : c.bold;
  r.italic = complex && a.italicSet ? a.italic : c.italic;
  r.underline = c.underline;
  r.strike = c.strike;
  r.hasColor = false;
  r.color = Rgb{};
  if (c.colorIndex >= 0 && static_cast<size_t>(c.colorIndex) < colors_.size() &&
      colors_[static_cast<size_t>(c.colorIndex)].first) {
    r.hasColor = true;
    r.color = colors_[static_cast<size_t>(c.colorIndex)].second;
  }
  resolvedValid_[complex] = true;
  return r;
}

// Fonts are sent before text whenever some have not been delivered yet, as with a font table that
// is never closed, or a second table.
void Reader::FlushRun() {
  if (run_.empty()) return;
  // A damaged table may still be open, or a second one add fonts, when text comes.
  if (deliveredFonts_ != fonts_.size()) FontsComplete();
  sink_.Text(run_, runFormat_);
  run_.clear();
}

void Reader::FillParagraph(const ParaState& para) {
  paraOut_.alignment = para.alignment;
  paraOut_.firstIndent = para.firstIndent;
  paraOut_.leftIndent = para.leftIndent;
  paraOut_.rightIndent = para.rightIndent;
  paraOut_.bullet = para.bullet;
  paraOut_.pageBreakBefore = para.pageBreakBefore;
  // Only the filled stops are copied, then sorted, so "\tx2880\tx720" becomes 720, 2880.
  paraOut_.tabStops.assign(para.tabs.begin(), para.tabs.begin() + para.tabCount);
  std::sort(paraOut_.tabStops.begin(), paraOut_.tabStops.end());
}

void Reader::EndParagraph() {
  FlushRun();
  FillParagraph(state().para);
  // A page break from \page applies once, to this paragraph, and is then cleared along with any
  // pending cells.
  paraOut_.pageBreakBefore = paraOut_.pageBreakBefore || pendingPageBreak_;
  pendingPageBreak_ = false;
  pendingCells_ = 0;
  sink_.EndParagraph(paraOut_);
  paragraphOpen_ = false;
}

// Does nothing when no entry is open, so repeated ";" or closes do not add empty fonts.
void Reader::CommitFont() {
  if (!entryOpen_) return;
  // Names are trimmed; an entry without a name still takes its number.
  const size_t first = entryName_.find_first_not_of(' ');
  const size_t last = entryName_.find_last_not_of(' ');
  // Trims spaces at both ends: "  Latha " becomes "Latha", and a name made only of spaces becomes
  // empty.
  std::string name = first == std::string::npos ? std::string() : entryName_.substr(first, last - first + 1);
  // Kept sorted by number; the first entry of a number wins when a table names it twice.
  const auto at = std::upper_bound(fontIndex_.begin(), fontIndex_.end(), entryNumber_,
                                   [](int32_t n, const auto& e) { return n < e.first; });
  fontIndex_.insert(at, {entryNumber_, static_cast<int>(fonts_.size())});
  fonts_.push_back(FontInfo{std::move(name), entryCharset_});
  CharsChanged();
  entryName_.clear();
  entryCharset_ = 0;
  entryOpen_ = false;
}

void Reader::FontsComplete() {
  deliveredFonts_ = fonts_.size();
  // May run more than once. Each call passes the whole list so far. The default index is -1 when
  // \deff names a font not in the table.
  sink_.Fonts(fonts_, FontIndex(defaultFontNumber_));
}

void Reader::CommitColor() {
  // Appends one entry and resets the components for the next one, so each entry starts black and
  // uncoloured.
  colors_.emplace_back(entryHasColor_, entryColor_);
  entryColor_ = Rgb{};
  entryHasColor_ = false;
}

void Reader::EmitPicture() {
  // Hidden pictures are dropped; CloseGroup still pops their group.
  if (state().chars.hidden) return;
  // A goal of 1440 twips at \picscalex50 becomes 720. Missing or zero goals stay 0.
  if (picture_.widthTwips > 0) picture_.widthTwips = picture_.widthTwips * scaleX_ / 100;
  if (picture_.heightTwips > 0) picture_.heightTwips = picture_.heightTwips * scaleY_ / 100;
  // The picture takes the place of a character of the run, in the run's format.
  const CharFormat& format = Resolved();
  FlushRun();
  // Pending cells are sent as their own run of tabs, so that they come before the picture.
  if (pendingCells_ > 0) {
    runFormat_ = format;
    run_.append(pendingCells_, u'\t');
    pendingCells_ = 0;
    FlushRun();
  }
  if (deliveredFonts_ != fonts_.size()) FontsComplete();
  sink_.InsertPicture(picture_, format);
  paragraphOpen_ = true;
  picture_ = Picture{};
}

}  // namespace

// Empty when no problem was recorded. Otherwise names the first problem and its byte offset, and
// adds the count of the rest: a problemCount of 3 adds "(and 2 more faults)".
std::string ReadReport::Message() const {
  if (problems.empty()) return {};
  const ReadProblem& first = problems.front();
  std::string message = "The document is damaged: " + first.what + " at byte " +
                        std::to_string(first.offset);
  if (problemCount > 1) {
    message += " (and " + std::to_string(problemCount - 1) +
               (problemCount == 2 ? " more fault)" : " more faults)");
  }
  message += ". What could be read has been loaded.";
  return message;
}

// Reads the whole source into the sink in one pass, returning the report of problems or the
// lexer's error.
Result<ReadReport> ReadRtf(rtf::ByteSource& source, RichTextSink& sink) {
  Reader reader(source, sink);
  return reader.Run();
}

}  // namespace tavel::editor
