// The tube in text: each Braille cell shows 2 x 4 dots, so a terminal of C x R cells is a
// picture of 2C x 4R dots (about square dots, as a cell is about twice as high as wide).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/TubeImage.h"

namespace quastron::play {

// A dot is raised where the image's light reaches `threshold`. The image's width and
// height are taken as 2 and 4 dots a cell (a partial cell at the edge is left blank).
std::vector<std::string> brailleRows(const console::TubeImage& image, float threshold);
// The same into `out`, whose strings keep their storage from one picture to the next.
void brailleRowsInto(const console::TubeImage& image, float threshold, std::vector<std::string>& out);

// One complete picture of `refresh` at `columns` x `rows` cells, in the tube's portrait
// frame.
std::vector<std::string> braillePicture(const console::Refresh& refresh, int columns, int rows,
                                        console::Framing framing = console::Framing::Drawn);

// Pictures one after another: the image and the rows are kept and reused, so a picture of the
// same size as the one before allocates nothing.
class BrailleCanvas {
public:
    const std::vector<std::string>& draw(const console::Refresh& refresh, int columns, int rows,
                                         console::Framing framing = console::Framing::Drawn);

private:
    std::optional<console::TubeImage> image_;
    std::vector<std::string> rows_;
};

}  // namespace quastron::play
