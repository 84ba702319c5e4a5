// Chunk sequences into the link controller's frame receiver, the real one on a
// real application root. The input is a language choice and then chunks, each
// a length byte (0 to 40) followed by that many bytes. After every chunk the
// shared text must be what a plain model of the frame rules expects.

#include "fuzz/ble_reference.h"
#include "ui/link/ble_common.h"
#include "ui/link/ble_frames.h"
#include "ui/my_app.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_result_provider.h"

#include <QApplication>
#include <QCoroTask>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

QApplication* g_app = nullptr;
MyApp* g_root = nullptr;
CommonBle* g_ble = nullptr;

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

} // namespace

// The widgets bring fontconfig, which keeps what it reads until the process ends; LeakSanitizer
// would report that at the first input and stop the run.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every chunk writes log lines to standard output; the fuzzer reports on standard error.
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, 1);
    ::close(devNull);
    g_app = new QApplication(*argc, *argv);
    g_root = new MyApp();
    while (!g_root->isBuilt()) {
        QCoreApplication::processEvents();
    }
    // No engine: no Bluetooth plug-in (the receiver alone) and no log files.
    g_ble = new CommonBle(g_root);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString languages[] = {QStringLiteral("en-US"), QStringLiteral("ja-JP"),
                                        QStringLiteral("zh-CN"), QStringLiteral("zh-HK"), QString()};
    if (size == 0) {
        return 0;
    }
    const QString langId = languages[data[0] % 5];
    QCoro::waitFor(g_ble->sendData(QStringLiteral("langId:") + langId)); // not connected: the language only
    TextController& text = AppScope::of(g_root)->bleResultProvider().textController();
    text.clear();
    g_ble->_handleReceiverData(QByteArrayLiteral("[START]")); // a fresh buffer for each input

    std::string buffer;
    QString expected;
    size_t at = 1;
    while (at < size) {
        const size_t length = std::min<size_t>(data[at] % 41, size - at - 1);
        const std::string_view chunk(reinterpret_cast<const char*>(data) + at + 1, length);
        at += 1 + length;

        if (bleref::hasStart(chunk)) {
            buffer.clear();
        } else if (bleref::hasEnd(chunk)) {
            const QString decoded =
                BleFrames::decodeText(QByteArrayView(buffer.data(), qsizetype(buffer.size())));
            buffer.clear();
            expected += BleFrames::spacedText(decoded, langId);
        } else {
            buffer.append(chunk);
        }
        g_ble->_handleReceiverData(QByteArray(chunk.data(), qsizetype(chunk.size())));

        check(text.text() == expected);
        check(g_ble->receiveBuffer() == QByteArray::fromStdString(buffer));
    }
    return 0;
}
