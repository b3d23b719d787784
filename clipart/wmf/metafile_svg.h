// Windows metafiles drawn as SVG through libwmf, for Qt's SVG renderer to show (libwmf's
// own bitmap renderer leaves filled ellipses unfilled).
#pragma once

#include <string>
#include <string_view>

#include "tavel/result.h"

namespace tavel::clipart {

// The SVG document for a metafile (with or without its placeable header); raster images
// inside it are embedded. Fails, with libwmf's reason, on bytes it cannot play.
Result<std::string> MetafileToSvg(std::string_view metafile);

}  // namespace tavel::clipart
