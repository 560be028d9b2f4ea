#include "pngstream.h"

#include <png.h>

#include <QSysInfo>

namespace quillex::render {

namespace {

// As light as the compression of the pictures Qt wrote before (quality 80): a third of the
// default's time for a file half again as large.
constexpr int kCompression = 1;

void writeTo(png_structp png, png_bytep data, std::size_t size) {
    auto* out = static_cast<QIODevice*>(png_get_io_ptr(png));
    const qint64 n = static_cast<qint64>(size);
    if (out->write(reinterpret_cast<const char*>(data), n) != n) png_error(png, "cannot write");
}

void flush(png_structp) {}

// Errors end the call that met them (libpng jumps back to it); the writer then reports false.
void ignoreWarning(png_structp, png_const_charp) {}

}  // namespace

struct PngStream::Png {
    png_structp png = nullptr;
    png_infop info = nullptr;
};

PngStream::PngStream(QIODevice& out, QSize size, QImage::Format format, int dotsPerMeter)
    : png_(std::make_unique<Png>()), size_(size) {
    png_->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
    if (png_->png != nullptr) png_->info = png_create_info_struct(png_->png);
    if (png_->info == nullptr) {
        failed_ = true;
        return;
    }
    png_structp png = png_->png;
    png_infop info = png_->info;
    // No object with a destructor lives between here and a jump back from libpng.
    if (setjmp(png_jmpbuf(png))) {
        failed_ = true;
        return;
    }
    png_set_write_fn(png, &out, writeTo, flush);
    png_set_compression_level(png, kCompression);
    // Unfiltered: drawings of lines, runs of one colour, compress as well without (a tenth
    // smaller at 100k lines), and trying each filter on each row took a third of that render.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    const bool alpha = format == QImage::Format_ARGB32;
    png_set_IHDR(png, info, static_cast<png_uint_32>(size.width()),
                 static_cast<png_uint_32>(size.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (dotsPerMeter > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(dotsPerMeter),
                     static_cast<png_uint_32>(dotsPerMeter), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // The rows are 32-bit 0xAARRGGBB pixels in the machine's byte order.
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        png_set_bgr(png);
        if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else if (alpha) {
        png_set_swap_alpha(png);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
}

PngStream::~PngStream() {
    png_destroy_write_struct(&png_->png, &png_->info);
}

bool PngStream::append(const QImage& image, int rows) {
    if (failed_) return false;
    png_structp png = png_->png;
    if (setjmp(png_jmpbuf(png))) {
        failed_ = true;
        return false;
    }
    for (int y = 0; y < rows; ++y) png_write_row(png, image.constScanLine(y));
    written_ += rows;
    return true;
}

bool PngStream::finish() {
    if (failed_ || written_ != size_.height()) return false;
    png_structp png = png_->png;
    if (setjmp(png_jmpbuf(png))) {
        failed_ = true;
        return false;
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace quillex::render
