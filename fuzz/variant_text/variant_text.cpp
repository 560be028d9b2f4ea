// Numeric text to numbers under the automation rules, and numbers back to text.
//
// Input: one byte choosing the number format, then the text as UTF-8. Every conversion either
// succeeds or raises automation::Error; a number read back from its own text form is the same
// number to 15 significant digits.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "automation/error.h"
#include "automation/text.h"
#include "automation/variant.h"

namespace {

using automation::NumberFormat;

const NumberFormat kFormats[] = {{u'.', u','}, {u',', u'.'}, {u'.', u' '}, {u',', u'\u00A0'}};

void checkRoundTrip(double value, const NumberFormat& format) {
    if (!std::isfinite(value)) return;
    const std::u16string text = automation::formatNumber(value, format);
    const auto back = automation::parseNumberUnbounded(text, format);
    if (!back) std::abort();  // our own text form must read back
    // Rounded to 15 digits, the largest doubles read back beyond the range (an overflow).
    if (std::isinf(*back) && std::fabs(value) > 1.7976931348623e308) return;
    if (std::fabs(*back - value) > 1e-14 * std::fabs(value)) std::abort();
}

template <class F>
void tryConvert(F&& convert) {
    try {
        convert();
    } catch (const automation::Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const NumberFormat& format = kFormats[data[0] % std::size(kFormats)];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::u16string text = automation::toUtf16(bytes);

    const auto parsed = automation::parseNumber(text, format);
    const auto unbounded = automation::parseNumberUnbounded(text, format);
    if (parsed.has_value() != (unbounded && std::isfinite(*unbounded))) std::abort();
    if (parsed) {
        if (!std::isfinite(*parsed)) std::abort();
        checkRoundTrip(*parsed, format);
    }

    const automation::Variant v(text);
    tryConvert([&] { (void)v.toI2(format); });
    tryConvert([&] { (void)v.toI4(format); });
    tryConvert([&] { (void)v.toR8(format); });
    tryConvert([&] { (void)v.toBool(format); });

    // The raw bytes as a double, through the text form and back.
    if (bytes.size() >= sizeof(double)) {
        double value;
        std::memcpy(&value, bytes.data(), sizeof value);
        checkRoundTrip(value, format);
        tryConvert([&] { (void)automation::Variant(value).toI4(format); });
    }
    return 0;
}
