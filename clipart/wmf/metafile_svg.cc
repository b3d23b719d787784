/*
 * Converts metafile bytes to an SVG document with libwmf. A Player holds one libwmf API handle set
 * up for the SVG device: it copies the bytes, scans them for their bounding box, points the
 * device's output stream at an Output collector and plays the file. MetafileToSvg uses a fresh
 * Output and Player on each call, maps libwmf's error code to a short reason, and counts empty
 * output as failure. The Player's destructor closes the memory source only if it was opened, then
 * destroys the API handle.
 */
#include "clipart/wmf/metafile_svg.h"

#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <climits>
#include <vector>

namespace tavel::clipart {
namespace {

// The returned text follows "the metafile " in the error. Glitch, assert, user exit and any
// unlisted code all fall through to the general reason.
const char* Reason(wmf_error_t error) {
  switch (error) {
    case wmf_E_None: return "no error";
    case wmf_E_InsMem: return "out of memory";
    case wmf_E_BadFile: return "unreadable";
    case wmf_E_BadFormat: return "not a metafile, or a damaged one";
    case wmf_E_EOF: return "cut short";
    case wmf_E_DeviceError: return "cannot be drawn";
    case wmf_E_Glitch:
    case wmf_E_Assert:
    case wmf_E_UserExit: break;
  }
  return "cannot be played";
}

// libwmf writes its output through this stream, a piece at a time.
struct Output {
  std::string svg;
  // Put and Reset reach the Output through the context pointer that Draw places in stream_.
  static int Put(char* text, void* context) {
    static_cast<Output*>(context)->svg += text;
    return 0;
  }
  static int Reset(void* context) {
    static_cast<Output*>(context)->svg.clear();
    return 0;
  }
};

// One libwmf player, destroyed with everything it opened.
class Player {
 public:
  Player() {
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    // libwmf's own error and debug output are switched off and non-fatal problems ignored. On
    // failure the handle is nulled and the error kept for Draw to return.
    error_ = wmf_api_create(&api_, WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG,
                            &options);
    if (error_ != wmf_E_None) api_ = nullptr;
  }
  ~Player() {
    if (api_) {
      if (opened_) wmf_mem_close(api_);
      wmf_api_destroy(api_);
    }
  }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  wmf_error_t Draw(std::string_view metafile, Output& output) {
    if (!api_) return error_;
    // wmf_mem_open takes the size as a long, so larger inputs are refused before the cast.
    if (metafile.size() > LONG_MAX) return wmf_E_BadFormat;
    // libwmf reads through a non-const pointer without writing; a copy keeps that honest.
    bytes_.assign(metafile.begin(), metafile.end());
    if (wmf_error_t e = wmf_mem_open(api_, bytes_.data(), static_cast<long>(bytes_.size())); e != wmf_E_None) return e;
    opened_ = true;
    wmfD_Rect box;
    // The scanned bounding box is used twice: as the SVG device's bbox and as the box wmf_play
    // draws.
    if (wmf_error_t e = wmf_scan(api_, 0, &box); e != wmf_E_None) return e;
    wmf_svg_t* svg = WMF_SVG_GetData(api_);
    // The device keeps a pointer to the member stream_, so the fields assigned on the next line
    // are the ones used during play.
    svg->out = &stream_;
    stream_ = {&output, &Output::Put, &Output::Reset};
    // The description is a member array, so its pointer stays valid through wmf_play, which runs
    // within this call.
    svg->Description = description_;
    svg->bbox = box;
    svg->flags |= WMF_SVG_INLINE_IMAGES;
    unsigned int width = 0;
    unsigned int height = 0;
    // The display size is computed at 72 dots per inch on both axes and becomes the SVG's width
    // and height.
    if (wmf_error_t e = wmf_display_size(api_, &width, &height, 72, 72); e != wmf_E_None) return e;
    svg->width = width;
    svg->height = height;
    return wmf_play(api_, 0, &box);
  }

 private:
  wmfAPI* api_ = nullptr;
  wmf_error_t error_ = wmf_E_None;
  bool opened_ = false;
  std::vector<unsigned char> bytes_;
  wmfStream stream_{};
  // The 14-character text plus its terminator fits the 16 bytes.
  char description_[16] = "Tavel clip art";
};

}  // namespace

Result<std::string> MetafileToSvg(std::string_view metafile) {
  Output output;
  Player player;
  const wmf_error_t error = player.Draw(metafile, output);
  if (error != wmf_E_None) return Error{std::string("the metafile ") + Reason(error)};
  // A play that succeeds but writes nothing is still a failure, so callers never get an empty
  // document.
  if (output.svg.empty()) return Error{"the metafile draws nothing"};
  return std::move(output.svg);
}

}  // namespace tavel::clipart
