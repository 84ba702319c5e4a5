#pragma once

// A second, deliberately plain statement of the frame rules, for the fuzzers to
// hold the product's versions against.

#include <cstdio>
#include <string>
#include <string_view>

namespace bleref {

inline std::string decimalText(std::string_view bytes) {
    std::string text = "[";
    char number[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(number, sizeof number, "%u",
                      static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
        if (i > 0) {
            text += ", ";
        }
        text += number;
    }
    return text + "]";
}

inline bool hasStart(std::string_view bytes) {
    return decimalText(bytes).find("91, 83, 84, 65, 82, 84, 93") != std::string::npos;
}

inline bool hasEnd(std::string_view bytes) {
    return decimalText(bytes).find("91, 69, 78, 68, 93") != std::string::npos;
}

} // namespace bleref
