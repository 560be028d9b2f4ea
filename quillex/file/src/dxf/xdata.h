#pragma once

// The extended data of the application "QUILLEX" that carries what DXF has no field for.
// A sequence of items, each a 1000 string naming it, then its values:
//   "Property" name type [value]   a custom property; type "Empty", "I2" (1070), "I4" (1071),
//                                  "R8" (1040), "String" (1000), "Boolean" (1070, 0 or 1)
//   "Type" name                    the graphic's type when it is neither GRAPHIC nor TEXT
//   "Regen" name                   the graphic's regen method
//   "Cosmetic"                     the graphic is cosmetic
//   "VertexFlags" n (1071), n × flags (1070)
//   "Vertices" n (1071), n × point (1010/1020/1030): a group's own vertices
//   "Rotation" radians (1040)      a text's exact rotation
// and what R12 has no group for, of an entity or a layer table entry:
//   "TrueColor" 0xRRGGBB (1071)
//   "Lineweight" hundredths of a millimetre, or -1 by layer, -2 by block, -3 default (1070)
//   "LinetypeScale" scale (1040)   an entity's
//   "Invisible"                    an entity's
//   "NoPlot"                       a layer's
// Drawing properties other than TileMode are "Property" items on the application's own
// APPID table entry.

#include <string_view>

namespace quillex::file::dxf::xdata {

inline constexpr std::string_view kApplication = "QUILLEX";
inline constexpr std::string_view kProperty = "Property";
inline constexpr std::string_view kType = "Type";
inline constexpr std::string_view kRegen = "Regen";
inline constexpr std::string_view kCosmetic = "Cosmetic";
inline constexpr std::string_view kVertexFlags = "VertexFlags";
inline constexpr std::string_view kVertices = "Vertices";
inline constexpr std::string_view kRotation = "Rotation";
inline constexpr std::string_view kTrueColor = "TrueColor";
inline constexpr std::string_view kLineweight = "Lineweight";
inline constexpr std::string_view kLinetypeScale = "LinetypeScale";
inline constexpr std::string_view kInvisible = "Invisible";
inline constexpr std::string_view kNoPlot = "NoPlot";
// An arc's start and end angle in radians, where degrees would not give them back exactly.
inline constexpr std::string_view kAngles = "Angles";
// An image's file, where no IMAGEDEF names it; last, after what readers of the other keys read.
inline constexpr std::string_view kImageFile = "ImageFile";

}  // namespace quillex::file::dxf::xdata

namespace quillex::file::dxf::prop {

// Graphic properties for DXF fields the model has no place of its own for.
inline constexpr std::string_view kLayer = "Layer";
inline constexpr std::string_view kColor = "Color";
inline constexpr std::string_view kTrueColor = "TrueColor";
inline constexpr std::string_view kLayout = "Layout";
inline constexpr std::string_view kBlock = "Block";
// Of an attribute (a reference's child text) and of an attribute's definition in a block.
inline constexpr std::string_view kTag = "Tag";
inline constexpr std::string_view kPrompt = "Prompt";
inline constexpr std::string_view kAttributeFlags = "AttributeFlags";
inline constexpr std::string_view kInsertX = "InsertX";
inline constexpr std::string_view kInsertY = "InsertY";
inline constexpr std::string_view kInsertZ = "InsertZ";
inline constexpr std::string_view kInsertScaleX = "InsertScaleX";
inline constexpr std::string_view kInsertScaleY = "InsertScaleY";
inline constexpr std::string_view kInsertScaleZ = "InsertScaleZ";
inline constexpr std::string_view kInsertRotation = "InsertRotation";

inline constexpr std::string_view kActiveLayout = "*Paper_Space";

}  // namespace quillex::file::dxf::prop
