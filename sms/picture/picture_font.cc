#include "sms/picture/picture_font.h"

namespace tavel::sms {

// Latin glyphs are drawn by hand; Tamil ones come from gen/make_font.py.
const std::array<Glyph, 256> kPictureFont = {{
#include "sms/picture/glyphs.inc"
}};

}  // namespace tavel::sms
