#pragma once

// Reading and writing drawings for Drawings.Open, Drawing.Close and Drawing.SaveAs in the format
// the file name says (.qxd or .dxf); failures become automation errors of the member.

#include <string>
#include <string_view>

#include "quillex/engine/drawing.h"

namespace quillex::objects {

void readDrawingFrom(const std::string& path, engine::Drawing& d, std::string_view member);
void writeDrawingTo(const engine::Drawing& d, const std::string& path, std::string_view member);

}  // namespace quillex::objects
