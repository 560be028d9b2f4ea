/*
 * Reads a value as a double, giving the caller's fallback for types that are neither numeric nor
 * Boolean.
 */
#include "quillex/engine/value.h"

namespace quillex::engine {

double Value::number(double fallback) const noexcept {
    switch (type()) {
        case Type::I2:
            return asI2();
        case Type::I4:
            return asI4();
        case Type::R8:
            return asR8();
        case Type::Boolean:
            // True becomes -1, not 1.
            return asBool() ? -1.0 : 0.0;
        default:
            return fallback;
    }
}

}  // namespace quillex::engine
