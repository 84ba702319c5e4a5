// The cache.txt reader on arbitrary bytes: it either fails (never throws) or
// gives a record that writes back to a file it reads again as the same record.

#include "ui/settings/cache_info.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Result<CacheInfo> read = CacheInfo::fromJsonText(bytes);
    if (!read) {
        return 0; // unreadable: the store logs it and uses the defaults
    }
    const CacheInfo& info = read.value();
    const QByteArray written = info.toJsonText();
    const Result<CacheInfo> readAgain = CacheInfo::fromJsonText(written);
    if (!readAgain) {
        std::abort(); // we wrote a file we cannot read
    }
    const CacheInfo& again = readAgain.value();
    if (!(again == info) || again.toJsonText() != written || written.contains('\n') ||
        written.contains(' ') != (info.keyLocal.contains(u' ') || info.keySelectLanguage.contains(u' ') ||
                                  info.keyScanLanguage.contains(u' ') ||
                                  info.keySynthesisLanguage.contains(u' '))) {
        std::abort();
    }
    return 0;
}
