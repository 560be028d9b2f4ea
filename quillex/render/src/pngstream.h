#pragma once

// A PNG file encoded row by row as a picture is drawn in bands, so that the picture is never
// held whole: the compressed rows go to the device as they come.

#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

namespace quillex::render {

class PngStream {
  public:
    // Begins a file of `size` pixels whose rows come as Format_RGB32 images (no alpha channel
    // written) or Format_ARGB32 ones, `dotsPerMeter` their resolution.
    PngStream(QIODevice& out, QSize size, QImage::Format format, int dotsPerMeter);
    ~PngStream();
    PngStream(const PngStream&) = delete;
    PngStream& operator=(const PngStream&) = delete;

    // Appends the first `rows` rows of the image, which is as wide as the picture; false once
    // the file cannot be written.
    bool append(const QImage& image, int rows);
    // Ends the file once every row has come; false when anything failed.
    bool finish();

  private:
    struct Png;
    std::unique_ptr<Png> png_;
    QSize size_;
    int written_ = 0;
    bool failed_ = false;
};

}  // namespace quillex::render
