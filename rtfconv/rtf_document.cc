/*
 * Converts an RTF document in one streaming pass and also serves the lighter passes that only read
 * its font table. DocumentPass pulls tokens from the lexer and dispatches them by phase: header,
 * then font table, then body. It keeps a stack of Frames that mirrors the brace groups; each frame
 * carries a mode and a current font. In the body, text in Normal mode collects in run_ and is
 * flushed through RunConverter whenever syntax or a font change intervenes. Font table entries and
 * shape properties are held back and then written unchanged or rewritten, and all output gathers
 * in out_ and goes to the sink in 64 KiB chunks.
 */
#include "rtfconv/rtf_document.h"

#include <algorithm>
#include <array>

#include "rtfconv/glyph_records.h"
#include "rtfconv/run_converter.h"
#include "rtfconv/unicode_tamil.h"
#include "tavel/text.h"

namespace tavel::rtf {
namespace {

// Handle and PrepareRTF hand their buffered output to the sink once it reaches this many bytes, so
// memory stays bounded on large documents.
constexpr size_t kFlushSize = 64 * 1024;
// The progress callback fires only when the lexer has consumed at least this many bytes since the
// last report.
constexpr uint64_t kProgressStep = 64 * 1024;

// Control words that stand for one byte of text.
int SpecialCharacterByte(std::string_view word) {
  // Linear lookup of a few named punctuation words; any other word gives -1, so callers treat it
  // as syntax.
  static constexpr std::pair<std::string_view, int> kWords[] = {
      {"lquote", 0x91}, {"rquote", 0x92}, {"ldblquote", 0x93}, {"rdblquote", 0x94},
      {"bullet", 0x95}, {"endash", 0x96}, {"emdash", 0x97}};
  for (const auto& [name, byte] : kWords) {
    if (word == name) return byte;
  }
  return -1;
}

// The byte a text token or escape contributes to a run, or -1 for syntax.
int SymbolByte(unsigned char symbol) {
  // Escaped backslash and braces stand for themselves, "\~" gives 0xA0 and "\-" gives 0xAD; any
  // other symbol, such as "\*", gives -1.
  switch (symbol) {
    case '\\': case '{': case '}': return symbol;
    case '~': return 0xA0;
    case '-': return 0xAD;
    default: return -1;
  }
}

// Groups copied unchanged to their closing brace.
bool IsCopiedDestination(std::string_view word) {
  static constexpr std::string_view kWords[] = {
      "filetbl", "colortbl", "stylesheet", "listtables", "listtable", "revtbl", "info",
      "nonshppict", "listtext", "pict", "fonttbl"};
  // Linear search; a starred group not in this list is copied anyway through Frame::starred.
  return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

bool IsWordArtShapeType(int type) {
  // Both ranges are inclusive: 24 and 175 are WordArt, 32 is not, and the unknown type -1 is not.
  return (type >= 24 && type <= 31) || (type >= 136 && type <= 175);
}

// Text of an RTF fragment as bytes: escapes resolved, "\u" escapes dropped in favour of the
// replacement character after them, other syntax left out.
void AppendDecodedText(const Token& token, std::string& out) {
  switch (token.kind) {
    case TokenKind::kText: out.append(token.raw); break;
    case TokenKind::kHexByte: out.push_back(static_cast<char>(token.byte)); break;
    case TokenKind::kControlSymbol:
      if (int b = SymbolByte(token.byte); b >= 0) out.push_back(static_cast<char>(b));
      break;
    case TokenKind::kControlWord:
      if (int b = SpecialCharacterByte(token.word); b >= 0) out.push_back(static_cast<char>(b));
      break;
    default: break;
  }
}

// A nested group inherits its parent's mode through OpenGroup, and StartGroup may change it from
// the group's first token.
enum class Mode : uint8_t {
  kNormal,   // text converted by font
  kCopy,     // copied unchanged, but converted text groups and WordArt inside are handled
  kRaw,      // copied unchanged to the end of the group
  kWordArt,  // a shape's properties; WordArt text is converted
};

struct FontState {
  int fid = -1;
  const GlyphRecord* source = nullptr;  // null: runs are not converted
  bool unicode = false;                 // the source is Unicode Tamil: runs hold "\\u" text
};

// One per open group; frames_[0] stands for the level outside any group. Because OpenGroup copies
// the parent, font and replacementCount are scoped to the group and come back when it closes.
struct Frame {
  Mode mode = Mode::kNormal;
  FontState font;
  bool atStart = true;  // no token seen in this group yet
  // Set by a leading "\*", so the control word after it decides whether the group is copied.
  bool starred = false;
  bool deferredOpen = false;   // "{" not yet written (possible shape property)
  bool wordart = false;        // owns the innermost WordArt state
  int replacementCount = 1;    // "\\ucN": characters after a "\\u" escape that stand for it
};

// One per open "\shpinst" group, kept on the wordart_ stack; the held property groups are written
// back unchanged or rebuilt when that group closes.
struct WordArtState {
  int shapeType = -1;
  std::string textProperty;  // raw "{\sp{\sn gtextUNICODE}...}" held back
  std::string fontProperty;
  std::string text;  // decoded values
  std::string font;
  bool hasText = false;
  bool hasFont = false;
};

// One font table entry while it is read: its pieces are kept so that the entry can be
// written unchanged or with its name replaced.
struct EntryPiece {
  // kSyntax is always written; kName pieces are replaced by the substitute name, which is written
  // once; kNested groups are dropped when a substitute is used; kKeptNested (a panose group) is
  // still written.
  enum Kind : uint8_t { kSyntax, kName, kNested, kKeptNested } kind;
  std::string raw;
};

class DocumentPass {
 public:
  // A null sink makes Write a no-op for the reading passes; a null grid means ResolveFont finds no
  // converting fonts.
  DocumentPass(ByteSource& source, ByteSink* sink, FontGrid* grid,
               const FontClassifier* classifier, const ConversionOptions* options)
      : lexer_(source), sink_(sink), grid_(grid), classifier_(classifier), options_(options) {}

  // Must succeed before Run when converting; otherwise targetRecord_ stays null and FlushRun
  // writes every run unconverted.
  Status Prepare();
  Status Run(bool stop_after_font_table);
  // After Run(true): walks the rest of the document's tokens, noting the fonts whose runs
  // hold "\\u" text of the Tamil block.
  Status ScanFontUse();

  FontTableInfo& font_table() { return table_; }
  const std::vector<int>& unicode_tamil_fonts() const { return unicodeTamilFonts_; }
  ConversionReport& report() { return report_; }

 private:
  enum class Phase : uint8_t { kHeader, kFontTable, kBody, kDone };

  Status Handle(const Token& token);
  void HandleHeader(const Token& token);
  void HandleFontTable(const Token& token);
  void HandleBody(const Token& token);
  void HandleNormal(const Token& token);
  void HandleCapture(const Token& token);

  void OpenGroup();
  void CloseGroup(std::string_view raw);
  // Decides a group's mode from its first token; true when the token was consumed.
  bool StartGroup(const Token& token);

  void StartEntry(int fid);
  void FinishEntry(bool with_semicolon);
  void FinishCapture();
  void FinishWordArt(WordArtState& state);

  FontState ResolveFont(int fid);
  void SwitchFont(int fid);
  void FlushRun();
  void Write(std::string_view bytes) {
    if (sink_ != nullptr) out_.append(bytes);
  }
  Status FlushOutput();
  void Note(std::string message);

  // Always valid: CloseGroup never pops the outermost frame.
  Frame& top() { return frames_.back(); }

  RtfLexer lexer_;
  ByteSink* sink_;
  FontGrid* grid_;
  const FontClassifier* classifier_;
  const ConversionOptions* options_;

  Phase phase_ = Phase::kHeader;
  bool stopAfterFontTable_ = false;
  std::vector<Frame> frames_{Frame{}};
  // Opens minus closes, including those inside captured properties and nested entry groups; an
  // extra "}" makes it negative.
  int64_t braces_ = 0;
  std::string out_;
  FontTableInfo table_;
  // Only the first "\deffN" sets the default font.
  bool deffSeen_ = false;
  ConversionReport report_;
  std::vector<int> unicodeTamilFonts_;  // fonts whose runs hold "\\u" text of the Tamil block

  // Font table.
  size_t tableDepth_ = 0;  // frames_.size() of the font table group
  bool inEntry_ = false;
  // frames_.size() when the entry's "\f" was seen; deeper tokens belong to a nested group of the
  // entry.
  size_t entryDepth_ = 0;
  int entryFid_ = 0;
  std::string entryName_;
  std::vector<EntryPiece> entryPieces_;
  std::string nestedRaw_;
  // Whether the nested group's first control word, after an optional "\*", was "\panose"; such a
  // group is kept when the name is replaced.
  bool nestedIsPanose_ = false;
  bool nestedAtStart_ = false;
  // After a bare "\panose" word, text is its digits and not part of the name.
  bool afterPanose_ = false;

  // Body.
  const GlyphRecord* targetRecord_ = nullptr;
  RunConverter converter_{nullptr, nullptr};
  // Bytes of the current run, all in top().font, waiting for FlushRun.
  std::string run_;
  // Line ends met inside a run, written after the converted run so they do not split it.
  std::string runLineEnds_;
  int skipReplacement_ = 0;  // replacement characters still to drop after a "\\u" escape
  struct CachedFont {
    int fid;
    FontState state;
  };
  // Cleared whenever FinishWordArt adds a font to the grid, since a cached null source could then
  // be stale.
  std::vector<CachedFont> fontCache_;
  std::vector<WordArtState> wordart_;
  // While set, every body token goes into capture_; captureDepth_ counts the property's open
  // groups.
  bool capturing_ = false;
  int captureDepth_ = 0;
  std::string capture_;
  uint64_t lastProgress_ = 0;
};

// Linear search keeps each message once, so a failure noted for many runs appears a single time.
void DocumentPass::Note(std::string message) {
  if (std::find(report_.messages.begin(), report_.messages.end(), message) ==
      report_.messages.end()) {
    report_.messages.push_back(std::move(message));
  }
}

Status DocumentPass::Prepare() {
  // The reading passes have no options, so there is no target to resolve. An unknown target tag is
  // returned as an error before Run.
  if (options_ == nullptr) return Ok();
  auto target = FindEncodingRecord(options_->target_tag);
  if (!target) return target.error();
  targetRecord_ = *target;
  return Ok();
}

// Failures are cached too: a fid with no grid row, a non-converting row or an unknown encoding
// caches a null source, so its lookup and note happen once.
FontState DocumentPass::ResolveFont(int fid) {
  for (const CachedFont& cached : fontCache_) {
    if (cached.fid == fid) return cached.state;
  }
  FontState state{fid, nullptr};
  const FontRow* row = grid_ != nullptr ? grid_->FindByNumber(fid) : nullptr;
  if (row != nullptr && row->Converts()) {
    auto record = FindEncodingRecord(row->enc);
    if (record) {
      state.source = *record;
      state.unicode = state.source->tag == kUnicodeTag;
    } else {
      Note(record.error().message);
    }
  }
  fontCache_.push_back({fid, state});
  return state;
}

void DocumentPass::SwitchFont(int fid) { top().font = ResolveFont(fid); }

// Must run before the font or the frame changes, because the run is converted with top().font;
// HandleBody and HandleNormal flush before OpenGroup, CloseGroup and SwitchFont. Without a sink
// the bytes are simply dropped.
void DocumentPass::FlushRun() {
  if (!run_.empty()) {
    if (sink_ != nullptr) {
      const FontState& font = top().font;
      // Converted only when both the run's font and the target have records; otherwise the bytes
      // pass through AppendRtfText.
      if (font.source != nullptr && targetRecord_ != nullptr) {
        converter_.Reset(font.source, targetRecord_);
        converter_.AppendAsRtf(run_, out_);
        ++report_.converted_runs;
      } else {
        AppendRtfText(run_, out_);
      }
    }
    run_.clear();
  }
  if (!runLineEnds_.empty()) {
    Write(runLineEnds_);
    runLineEnds_.clear();
  }
}

// out_ is cleared even when the write fails; the failure status is returned and stops Run.
Status DocumentPass::FlushOutput() {
  if (sink_ == nullptr || out_.empty()) return Ok();
  Status status = sink_->Write(out_);
  out_.clear();
  return status;
}

// The new frame inherits mode, font and replacementCount; only the per-group flags are reset.
void DocumentPass::OpenGroup() {
  ++braces_;
  Frame frame = top();
  frame.atStart = true;
  frame.starred = false;
  frame.deferredOpen = false;
  frame.wordart = false;
  frames_.push_back(frame);
}

// A deferred "{" that never proved to be a shape property is written here so the braces still
// pair. A closing "\shpinst" group writes its held WordArt properties before its own "}". An extra
// "}" at the outer level is still written and drives braces_ negative.
void DocumentPass::CloseGroup(std::string_view raw) {
  --braces_;
  if (frames_.size() > 1) {
    Frame& frame = top();
    if (frame.deferredOpen) Write("{");
    if (frame.wordart && !wordart_.empty()) {
      FinishWordArt(wordart_.back());
      wordart_.pop_back();
    }
    frames_.pop_back();
  }
  Write(raw);
}

// Called with a group's first body token. In a WordArt group the "{" was deferred: if "\sp"
// follows, the frame pushed for it is dropped and capture starts with "{\sp", captureDepth_ 1 for
// that brace. Any other token first writes the held "{".
bool DocumentPass::StartGroup(const Token& token) {
  Frame& frame = top();
  if (frame.deferredOpen) {
    if (token.kind == TokenKind::kControlWord && token.word == "sp") {
      // A shape property: held back until its value is known.
      frames_.pop_back();
      capturing_ = true;
      captureDepth_ = 1;
      capture_.assign("{");
      capture_.append(token.raw);
      return true;
    }
    frame.deferredOpen = false;
    Write("{");
  }
  if (token.kind == TokenKind::kControlSymbol && token.byte == '*') {
    // atStart stays true, so the next token makes the decision.
    frame.starred = true;
    return false;
  }
  frame.atStart = false;
  const Mode inherited = frame.mode;
  // Raw groups stay raw all the way down, so "\shptxt" inside "\objdata" is never converted.
  if (inherited == Mode::kRaw) return false;
  if (token.kind != TokenKind::kControlWord) {
    if (inherited == Mode::kWordArt || (inherited == Mode::kNormal && frame.starred)) {
      frame.mode = Mode::kCopy;
    }
    return false;
  }
  const std::string_view word = token.word;
  // Text boxes switch back to Normal even inside copied or WordArt groups, so their text is
  // converted.
  if (word == "shptxt" || word == "dptxbxtext") {
    frame.mode = Mode::kNormal;
  } else if (word == "shpinst") {
    frame.mode = Mode::kWordArt;
    frame.wordart = true;
    wordart_.emplace_back();
  } else if (word == "blipuid" || word == "objdata") {
    frame.mode = Mode::kRaw;
  } else if (inherited == Mode::kWordArt) {
    frame.mode = Mode::kCopy;
  } else if (inherited == Mode::kNormal && (frame.starred || IsCopiedDestination(word))) {
    frame.mode = Mode::kCopy;
  }
  return false;
}

Status DocumentPass::Handle(const Token& token) {
  switch (phase_) {
    case Phase::kHeader: HandleHeader(token); break;
    case Phase::kFontTable: HandleFontTable(token); break;
    case Phase::kBody: HandleBody(token); break;
    case Phase::kDone: break;
  }
  // Flushing after each token keeps out_ near 64 KiB; a failed write ends Run.
  if (out_.size() >= kFlushSize) return FlushOutput();
  return Ok();
}

// Header tokens are written unchanged. Only "\deffN" and a group opening with "\fonttbl" are
// noted; the latter must sit inside a group, since frames_.size() > 1 is required.
void DocumentPass::HandleHeader(const Token& token) {
  if (token.kind == TokenKind::kGroupOpen) {
    top().atStart = false;
    OpenGroup();
    Write(token.raw);
    return;
  }
  if (token.kind == TokenKind::kGroupClose) {
    CloseGroup(token.raw);
    return;
  }
  Write(token.raw);
  // Binary payload is not inspected.
  if (token.kind == TokenKind::kBinary) return;
  if (token.kind == TokenKind::kControlWord && token.word == "deff" && token.has_param &&
      !deffSeen_) {
    deffSeen_ = true;
    table_.default_font = token.param;
  }
  Frame& frame = top();
  if (frame.atStart && frames_.size() > 1) {
    if (token.kind == TokenKind::kControlWord && token.word == "fonttbl") {
      table_.found = true;
      phase_ = Phase::kFontTable;
      // The font table ends when frames_ drops below this depth.
      tableDepth_ = frames_.size();
      frame.mode = Mode::kCopy;
    }
    frame.atStart = false;
  }
}

void DocumentPass::StartEntry(int fid) {
  inEntry_ = true;
  entryDepth_ = frames_.size();
  entryFid_ = fid;
  entryName_.clear();
  entryPieces_.clear();
  afterPanose_ = false;
}

// The name is recorded trimmed. Substitution needs a converting grid row with a non-empty
// subst_font: "{\f3\fnil Foo;}" with substitute "Bar" writes "\f3", "\fnil", then "Bar" in place
// of "Foo", then ";". Later name pieces are dropped, and a substitute with no name piece is
// appended at the end.
void DocumentPass::FinishEntry(bool with_semicolon) {
  inEntry_ = false;
  const std::string name(TrimBlanks(entryName_));
  table_.fonts.push_back({entryFid_, name});
  const FontRow* row = grid_ != nullptr ? grid_->FindByName(name) : nullptr;
  const bool substitute = row != nullptr && row->Converts() && !row->subst_font.empty();
  bool name_written = false;
  for (const EntryPiece& piece : entryPieces_) {
    if (!substitute) {
      Write(piece.raw);
      continue;
    }
    switch (piece.kind) {
      case EntryPiece::kSyntax:
      case EntryPiece::kKeptNested: Write(piece.raw); break;
      case EntryPiece::kName:
        if (!name_written && sink_ != nullptr) {
          // A ";" inside a name would end the entry early.
          for (char ch : row->subst_font) {
            if (ch == ';') {
              out_.append("\\'3b");
            } else {
              AppendRtfText(std::string_view(&ch, 1), out_);
            }
          }
        }
        name_written = true;
        break;
      case EntryPiece::kNested: break;
    }
  }
  if (substitute && !name_written && sink_ != nullptr) AppendRtfText(row->subst_font, out_);
  if (with_semicolon) Write(";");
  entryPieces_.clear();
}

// An entry starts at "\fN" and ends at a ";" in text, at the next "\fN" or at its group's close.
// Its nested groups are pushed without OpenGroup and kept whole as raw text until they close.
void DocumentPass::HandleFontTable(const Token& token) {
  const size_t depth = frames_.size();
  // Inside a nested group of an entry: kept whole, decided at its close.
  if (inEntry_ && depth > entryDepth_) {
    if (token.kind == TokenKind::kGroupOpen) {
      ++braces_;
      frames_.push_back(top());
      nestedRaw_.append(token.raw);
      return;
    }
    if (token.kind == TokenKind::kGroupClose) {
      --braces_;
      frames_.pop_back();
      nestedRaw_.append(token.raw);
      if (frames_.size() == entryDepth_) {
        entryPieces_.push_back({nestedIsPanose_ ? EntryPiece::kKeptNested : EntryPiece::kNested,
                                std::move(nestedRaw_)});
        nestedRaw_.clear();
      }
      return;
    }
    // Classifies the nested group by its first control word, skipping a leading "\*": "{\*\panose
    // ...}" becomes kKeptNested.
    if (nestedAtStart_ && frames_.size() == entryDepth_ + 1) {
      if (token.kind == TokenKind::kControlWord) {
        nestedIsPanose_ = token.word == "panose";
        nestedAtStart_ = false;
      } else if (!(token.kind == TokenKind::kControlSymbol && token.byte == '*')) {
        nestedAtStart_ = false;
      }
    }
    nestedRaw_.append(token.raw);
    return;
  }

  switch (token.kind) {
    case TokenKind::kGroupOpen:
      if (inEntry_) {
        ++braces_;
        frames_.push_back(top());
        nestedRaw_.assign(token.raw);
        nestedIsPanose_ = false;
        nestedAtStart_ = true;
        return;
      }
      OpenGroup();
      Write(token.raw);
      return;
    case TokenKind::kGroupClose:
      if (inEntry_) FinishEntry(false);
      CloseGroup(token.raw);
      // Leaving the font table moves to the body (or stops for the reading passes) and selects the
      // default font in the enclosing frame, so body runs start in the "\deff" font.
      if (frames_.size() < tableDepth_) {
        phase_ = stopAfterFontTable_ ? Phase::kDone : Phase::kBody;
        SwitchFont(table_.default_font);
      }
      return;
    case TokenKind::kControlWord:
      if (token.word == "f" && token.has_param) {
        if (inEntry_) FinishEntry(false);
        StartEntry(token.param);
        entryPieces_.push_back({EntryPiece::kSyntax, std::string(token.raw)});
        return;
      }
      if (inEntry_) {
        afterPanose_ = token.word == "panose";
        if (int b = SpecialCharacterByte(token.word); b >= 0) {
          entryName_.push_back(static_cast<char>(b));
          entryPieces_.push_back({EntryPiece::kName, std::string(token.raw)});
        } else {
          entryPieces_.push_back({EntryPiece::kSyntax, std::string(token.raw)});
        }
        return;
      }
      Write(token.raw);
      return;
    case TokenKind::kText: {
      if (!inEntry_) {
        Write(token.raw);
        return;
      }
      if (afterPanose_) {
        entryPieces_.push_back({EntryPiece::kSyntax, std::string(token.raw)});
        return;
      }
      // Text before the first ";" is name; the rest is written after the entry is finished.
      const size_t semicolon = token.raw.find(';');
      const std::string_view name_part = token.raw.substr(0, semicolon);
      if (!name_part.empty()) {
        entryName_.append(name_part);
        entryPieces_.push_back({EntryPiece::kName, std::string(name_part)});
      }
      if (semicolon != std::string_view::npos) {
        FinishEntry(true);
        Write(token.raw.substr(semicolon + 1));
      }
      return;
    }
    // A hex byte or symbol that decodes to a byte extends the name, e.g. "\'e9" adds one byte;
    // "\*" adds none and is kept as syntax.
    case TokenKind::kHexByte:
    case TokenKind::kControlSymbol:
      if (inEntry_) {
        afterPanose_ = false;
        const size_t before = entryName_.size();
        AppendDecodedText(token, entryName_);
        entryPieces_.push_back(
            {entryName_.size() > before ? EntryPiece::kName : EntryPiece::kSyntax,
             std::string(token.raw)});
        return;
      }
      Write(token.raw);
      return;
    default:
      if (inEntry_) {
        entryPieces_.push_back({EntryPiece::kSyntax, std::string(token.raw)});
      } else {
        Write(token.raw);
      }
      return;
  }
}

void DocumentPass::HandleCapture(const Token& token) {
  capture_.append(token.raw);
  if (token.kind == TokenKind::kGroupOpen) {
    ++braces_;
    ++captureDepth_;
  } else if (token.kind == TokenKind::kGroupClose) {
    --braces_;
    // When the property's braces balance, its full text is decided on.
    if (--captureDepth_ == 0) FinishCapture();
  }
}

// Re-lexes the held "{\sp{\sn name}{\sv value}}", taking decoded text only from groups at depth 2
// that begin with "\sn" or "\sv". For example "{\sp{\sn shapeType}{\sv 136}}" gives name
// "shapeType" and value " 136", trimmed later.
void DocumentPass::FinishCapture() {
  capturing_ = false;
  // Read "{\sp{\sn name}{\sv value}}" back: name and value as text.
  std::string name;
  std::string value;
  {
    StringSource source(capture_);
    RtfLexer lexer(source);
    std::string* field = nullptr;
    int depth = 0;
    int field_depth = 0;
    bool group_start = false;
    while (true) {
      auto token = lexer.Next();
      if (!token || token->kind == TokenKind::kEnd) break;
      if (token->kind == TokenKind::kGroupOpen) {
        ++depth;
        group_start = true;
        continue;
      }
      if (token->kind == TokenKind::kGroupClose) {
        if (field != nullptr && depth == field_depth) field = nullptr;
        --depth;
        continue;
      }
      if (group_start && token->kind == TokenKind::kControlWord) {
        group_start = false;
        if (depth == 2 && (token->word == "sn" || token->word == "sv")) {
          field = token->word == "sn" ? &name : &value;
          field_depth = depth;
          continue;
        }
      }
      group_start = false;
      if (field != nullptr && depth == field_depth) AppendDecodedText(*token, *field);
    }
  }
  name = std::string(TrimBlanks(name));
  // With no WordArt state open the property is written back at once.
  if (wordart_.empty()) {
    Write(capture_);
    return;
  }
  WordArtState& state = wordart_.back();
  if (name == "shapeType") {
    const std::string_view digits = TrimBlanks(value);
    int type = -1;
    // Only 1 to 6 plain digits are read, so the value cannot overflow: "136" gives 136, "13a"
    // gives -1.
    if (!digits.empty() && digits.size() < 7 &&
        digits.find_first_not_of("0123456789") == std::string_view::npos) {
      type = 0;
      for (char ch : digits) type = type * 10 + (ch - '0');
    }
    state.shapeType = type;
    Write(capture_);
  } else if ((name == "gtextUNICODE" || name == "gtextFont") && state.shapeType >= 0 &&
             !IsWordArtShapeType(state.shapeType)) {
    Write(capture_);
  } else if (name == "gtextUNICODE" && !state.hasText) {
    state.hasText = true;
    state.text = std::move(value);
    state.textProperty = std::move(capture_);
  } else if (name == "gtextFont" && !state.hasFont) {
    state.hasFont = true;
    state.font = std::string(TrimBlanks(value));
    state.fontProperty = std::move(capture_);
  } else {
    Write(capture_);
  }
  capture_.clear();
}

// Converts only a WordArt type with both text and font held. A font name unknown to the grid is
// classified and added, which clears fontCache_. In every other case the held groups are written
// back, text before font, whatever their original order.
void DocumentPass::FinishWordArt(WordArtState& state) {
  const bool wordart = IsWordArtShapeType(state.shapeType) && state.hasText && state.hasFont;
  const FontRow* row = nullptr;
  if (wordart && grid_ != nullptr && classifier_ != nullptr) {
    row = grid_->FindByName(state.font);
    if (row == nullptr) {
      row = &grid_->AddWordArtFont(state.font, *classifier_, options_->target_tag);
      fontCache_.clear();
    }
  }
  const GlyphRecord* source = nullptr;
  if (row != nullptr && row->Converts()) {
    auto record = FindEncodingRecord(row->enc);
    if (record) {
      source = *record;
    } else {
      Note(record.error().message);
    }
  }
  // WordArt text in a Unicode font is kept as it is: its escapes are not read into the text.
  if (source == nullptr || sink_ == nullptr || source->tag == kUnicodeTag) {
    Write(state.textProperty);
    Write(state.fontProperty);
    return;
  }
  const std::string& font = row->subst_font.empty() ? state.font : row->subst_font;
  // Both properties are rebuilt: the text re-encoded for the target, and the font name replaced
  // when the row has a substitute.
  out_.append("{\\sp{\\sn gtextUNICODE}{\\sv ");
  converter_.Reset(source, targetRecord_);
  converter_.AppendAsRtf(state.text, out_);
  ++report_.converted_runs;
  out_.append("}}{\\sp{\\sn gtextFont}{\\sv ");
  AppendRtfText(font, out_);
  out_.append("}}");
}

// The order matters: capture takes every token first, then a group's first token picks its mode,
// then braces, then text.
void DocumentPass::HandleBody(const Token& token) {
  if (capturing_) {
    HandleCapture(token);
    return;
  }
  // A "}" closing an empty group such as "{}" skips StartGroup.
  if (top().atStart && token.kind != TokenKind::kGroupClose && StartGroup(token)) return;
  if (token.kind == TokenKind::kGroupOpen) {
    FlushRun();
    const bool in_wordart = top().mode == Mode::kWordArt;
    OpenGroup();
    // Groups in a WordArt-mode group defer their "{" until StartGroup knows whether they are shape
    // properties.
    if (in_wordart) {
      top().deferredOpen = true;
    } else {
      Write(token.raw);
    }
    return;
  }
  if (token.kind == TokenKind::kGroupClose) {
    FlushRun();
    CloseGroup(token.raw);
    return;
  }
  if (top().mode == Mode::kNormal) {
    HandleNormal(token);
  } else {
    Write(token.raw);
  }
}

void DocumentPass::HandleNormal(const Token& token) {
  const FontState& font = top().font;
  if (skipReplacement_ > 0) {
    switch (token.kind) {
      case TokenKind::kLineEnd: Write(token.raw); return;
      case TokenKind::kHexByte:
      case TokenKind::kControlSymbol:
        --skipReplacement_;
        return;
      case TokenKind::kText: {
        const size_t skipped = std::min(token.raw.size(), static_cast<size_t>(skipReplacement_));
        skipReplacement_ -= static_cast<int>(skipped);
        if (skipped < token.raw.size()) run_.append(token.raw.substr(skipped));
        return;
      }
      default: skipReplacement_ = 0; break;
    }
  }
  switch (token.kind) {
    case TokenKind::kText: run_.append(token.raw); return;
    case TokenKind::kHexByte:
      // In a Unicode font a byte from 0x80 up is a code-page character, not Tamil text.
      if (font.unicode && token.byte >= 0x80) break;
      run_.push_back(static_cast<char>(token.byte));
      return;
    case TokenKind::kLineEnd:
      // RTF ignores line ends; keeping them out of the run keeps a letter whole.
      if (!run_.empty()) {
        runLineEnds_.append(token.raw);
      } else {
        Write(token.raw);
      }
      return;
    case TokenKind::kControlSymbol:
      // In a Unicode font the symbols giving 0xA0 and 0xAD end the run and are written as they
      // stand.
      if (int b = SymbolByte(token.byte); b >= 0 && !(font.unicode && b >= 0x80)) {
        run_.push_back(static_cast<char>(b));
        return;
      }
      break;
    case TokenKind::kControlWord: {
      if (int b = SpecialCharacterByte(token.word); b >= 0 && !font.unicode) {
        run_.push_back(static_cast<char>(b));
        return;
      }
      if (token.word == "uc" && token.has_param) {
        top().replacementCount = std::max(0, token.param);
        break;
      }
      if (token.word == "u" && token.has_param) {
        const long code = token.param < 0 ? token.param + 65536L : token.param;
        if (font.unicode && (IsTamilBlock(code) || code < 0x80)) {
          run_.push_back(static_cast<char>(code & 0xFF));
          skipReplacement_ = top().replacementCount;
          return;
        }
        // The word is dropped and skipReplacement_ stays 0, so the replacement character becomes
        // part of the run.
        if (font.source != nullptr && !font.unicode) {
          // The replacement character after the escape is the font's own byte.
          return;
        }
      }
      // Any other word ends the run so it is converted in the font it was written in; "\f" and
      // "\af" then switch the font and "\plain" returns to the default.
      FlushRun();
      Write(token.raw);
      if ((token.word == "f" || token.word == "af") && token.has_param) {
        SwitchFont(token.param);
      } else if (token.word == "plain") {
        SwitchFont(table_.default_font);
      }
      return;
    }
    default: break;
  }
  FlushRun();
  Write(token.raw);
}

// Stops at the end token, at a lexer error or when the reading passes finish the font table. Held
// state is then written in order: an unfinished entry, a capture, the run, open WordArt states
// innermost first, and deferred "{".
Status DocumentPass::Run(bool stop_after_font_table) {
  stopAfterFontTable_ = stop_after_font_table;
  while (phase_ != Phase::kDone) {
    auto token = lexer_.Next();
    if (!token) return token.error();
    if (token->kind == TokenKind::kEnd) break;
    if (auto handled = Handle(*token); !handled) return handled;
    if (options_ != nullptr && options_->progress &&
        lexer_.consumed() - lastProgress_ >= kProgressStep) {
      lastProgress_ = lexer_.consumed();
      options_->progress(lastProgress_);
    }
  }
  // Whatever was held back at the end of a truncated document is written as it stood.
  if (phase_ == Phase::kFontTable && inEntry_) {
    if (frames_.size() > entryDepth_) entryPieces_.push_back({EntryPiece::kNested, nestedRaw_});
    FinishEntry(false);
  }
  if (capturing_) {
    capturing_ = false;
    Write(capture_);
  }
  FlushRun();
  while (!wordart_.empty()) {
    FinishWordArt(wordart_.back());
    wordart_.pop_back();
  }
  for (const Frame& frame : frames_) {
    if (frame.deferredOpen) Write("{");
  }
  report_.brace_count = braces_;
  report_.bytes_read = lexer_.consumed();
  if (options_ != nullptr && options_->progress) options_->progress(report_.bytes_read);
  return FlushOutput();
}

Status DocumentPass::ScanFontUse() {
  // Only the font switches and their groups matter here, so the tokens are not handled
  // as a conversion would: this keeps loading a large document cheap.
  int font = table_.default_font;
  std::vector<int> enclosing;
  while (true) {
    auto token = lexer_.Next();
    if (!token) return token.error();
    switch (token->kind) {
      case TokenKind::kEnd: return Ok();
      case TokenKind::kGroupOpen: enclosing.push_back(font); break;
      case TokenKind::kGroupClose:
        if (!enclosing.empty()) {
          font = enclosing.back();
          enclosing.pop_back();
        }
        break;
      case TokenKind::kControlWord:
        if (token->word == "plain") {
          font = table_.default_font;
        } else if (!token->has_param) {
          break;
        } else if (token->word == "f" || token->word == "af") {
          font = token->param;
        } else if (token->word == "u" &&
                   IsTamilBlock(token->param < 0 ? token->param + 65536L : token->param) &&
                   std::find(unicodeTamilFonts_.begin(), unicodeTamilFonts_.end(), font) ==
                       unicodeTamilFonts_.end()) {
          unicodeTamilFonts_.push_back(font);
        }
        break;
      default: break;
    }
  }
}

}  // namespace

// Without a sink or grid nothing is written or converted; only table_ is filled.
Result<FontTableInfo> ReadFontTable(ByteSource& source) {
  DocumentPass pass(source, nullptr, nullptr, nullptr, nullptr);
  if (auto status = pass.Run(/*stop_after_font_table=*/true); !status) return status.error();
  return std::move(pass.font_table());
}

Result<FontTableInfo> ReadFontUse(ByteSource& source) {
  DocumentPass pass(source, nullptr, nullptr, nullptr, nullptr);
  if (auto status = pass.Run(/*stop_after_font_table=*/true); !status) return status.error();
  if (auto status = pass.ScanFontUse(); !status) return status.error();
  FontTableInfo info = std::move(pass.font_table());
  info.unicode_tamil_fonts = pass.unicode_tamil_fonts();
  return info;
}

Result<std::string> LoadFontTable(ByteSource& source, FontGrid& grid,
                                  const FontClassifier& classifier, std::string_view target_tag) {
  auto table = ReadFontUse(source);
  if (!table) return table.error();
  grid.Clear();
  for (FontEntry& entry : table->fonts) grid.AddFont(entry.number, std::move(entry.name));
  grid.ClassifyFonts(classifier, target_tag);
  for (const int fid : table->unicode_tamil_fonts) grid.TakeAsUnicodeTamil(fid, classifier, target_tag);
  if (grid.rows().empty()) return std::string("No new fonts added");
  return std::to_string(grid.rows().size()) + " new fonts added to the list!";
}

std::string UnbalancedBracesMessage(int64_t brace_count) {
  return "Conversion Error. BCount = " + std::to_string(brace_count);
}

// When braces are checked, an imbalance is reported before "nothing converted"; otherwise the
// report carries counts and notes.
Result<ConversionReport> ConvertDocument(ByteSource& working_copy, ByteSink& target,
                                         FontGrid& grid, const FontClassifier& classifier,
                                         const ConversionOptions& options) {
  DocumentPass pass(working_copy, &target, &grid, &classifier, &options);
  if (auto ready = pass.Prepare(); !ready) return ready.error();
  if (auto status = pass.Run(/*stop_after_font_table=*/false); !status) return status.error();
  ConversionReport& report = pass.report();
  if (options.check_braces && report.brace_count != 0) {
    return Error{UnbalancedBracesMessage(report.brace_count)};
  }
  // An unbalanced document the caller checks itself is reported by its braces first.
  if (report.converted_runs == 0 && report.brace_count == 0) {
    return Error{std::string(kNothingConvertedMessage)};
  }
  return std::move(report);
}

// Copies token by token; a control character whose byte is 0x08 or lower becomes a lowercase hex
// escape, e.g. byte 0x07 becomes "\'07". The final write happens even when nothing is left.
Status PrepareRTF(ByteSource& source, ByteSink& working_copy) {
  RtfLexer lexer(source);
  std::string out;
  while (true) {
    auto token = lexer.Next();
    if (!token) return token.error();
    if (token->kind == TokenKind::kEnd) break;
    // An empty raw token counts as byte 0.
    const auto b = token->raw.empty() ? 0 : static_cast<unsigned char>(token->raw[0]);
    if (token->kind == TokenKind::kControlChar && b <= 0x08) {
      out += "\\'";
      AppendHexByte(out, b, HexLetters::kLower);
    } else {
      out.append(token->raw);
    }
    if (out.size() >= kFlushSize) {
      if (auto written = working_copy.Write(out); !written) return written;
      out.clear();
    }
  }
  return working_copy.Write(out);
}

}  // namespace tavel::rtf
