// The decoder of received D-Bus values, fed value trees that arbitrary bytes spell out. Each
// byte picks a D-Bus type; integers, counts and text follow. What decodes must encode and
// decode again to the same Variant, and nothing may crash, whatever the shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "automation/dispatch.h"
#include "automation/error.h"
#include "pathtable.h"
#include "values.h"

using namespace automation;
using namespace automation::remote;

namespace {

class Spelling {
  public:
    Spelling(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    DBusValue value(int depth) {
        static constexpr char kTypes[] = "ybnqiuxtdsogva(h";
        DBusValue v;
        v.type = kTypes[next() % (sizeof kTypes - 1)];
        if (depth > 40 && (v.type == 'v' || v.type == 'a' || v.type == '(')) v.type = 'i';
        switch (v.type) {
            case 'd':
                v.real = static_cast<double>(integer()) / 7.0;
                break;
            case 's':
            case 'o':
            case 'g':
                for (std::size_t n = next() % 8; n > 0; --n)
                    v.text.push_back(n == 1 && v.type == 'o' ? u'/' : char16_t(next()));
                if (v.type == 'o' && next() % 2) v.text = next() % 2 ? u"/t/1" : u"/";
                break;
            case 'v':
                v.items.push_back(value(depth + 1));
                break;
            case 'a': {
                static const char* kElements[] = {"v", "i", "(ii)", "q", "{sv}", "s"};
                v.signature = kElements[next() % 6];
                for (std::size_t n = next() % 6; n > 0; --n) v.items.push_back(value(depth + 1));
                break;
            }
            case '(':
                for (std::size_t n = next() % 4; n > 0; --n) v.items.push_back(value(depth + 1));
                break;
            default:
                v.integer = integer();
        }
        return v;
    }

  private:
    std::uint8_t next() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::int64_t integer() {
        const std::uint8_t width = next() % 4;
        std::int64_t v = static_cast<std::int8_t>(next());
        for (int i = 0; i < width * 2; ++i) v = (v << 8) | next();
        return v;
    }
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Two objects at /t/0 and /t/1; any other path names nothing.
    testing::PathTable paths;
    paths.objects = {std::make_shared<testing::Thing>(), std::make_shared<testing::Thing>()};
    const DBusValue received = Spelling(data, size).value(0);
    Variant once;
    try {
        once = fromDBus(received, paths);
    } catch (const Error&) {
        return 0;
    }
    try {
        Budget budget{Limits{}};
        const Variant twice = fromDBus(DBusValue::variant(toDBus(once, paths, budget)), paths);
        if (!(twice == once)) std::abort();
    } catch (const Error&) {
        // Decoded values stay within the limits, so they encode again.
        std::abort();
    }
    return 0;
}
