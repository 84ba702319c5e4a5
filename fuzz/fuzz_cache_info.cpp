// The cache.txt reader on arbitrary bytes: it either throws std::exception or
// gives a record that writes back to a file it reads again as the same record.

#include "ui/settings/cache_info.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CacheInfo info;
    try {
        info = CacheInfo::fromJsonText(bytes);
    } catch (const std::exception&) {
        return 0; // unreadable: the store logs it and uses the defaults
    }
    const QByteArray written = info.toJsonText();
    CacheInfo again;
    try {
        again = CacheInfo::fromJsonText(written);
    } catch (const std::exception&) {
        std::abort(); // we wrote a file we cannot read
    }
    if (!(again == info) || again.toJsonText() != written || written.contains('\n') ||
        written.contains(' ') != (info.keyLocal.contains(u' ') || info.keySelectLanguage.contains(u' ') ||
                                  info.keyScanLanguage.contains(u' ') ||
                                  info.keySynthesisLanguage.contains(u' '))) {
        std::abort();
    }
    return 0;
}
