// "HAND-M.CUR" is any file a user drops beside the program: the reader must refuse or accept
// every byte string without a fault, and what it accepts must be usable as a pointer.
#include "fuzz/FuzzCheck.h"
#include "platform/files/CursorFile.h"

#include <QByteArray>
#include <QImageReader>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The image readers complain about every damaged input; a run would drown in it.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Cursors in bitmap form are decoded through Qt's icon reader, a plugin. Without it every
    // such input is refused early and the run would look clean while testing nothing.
    if (!QImageReader::supportedImageFormats().contains("ico")) {
        std::fprintf(stderr, "cursor fuzzing needs Qt's ico image plugin (from libqt6gui6)\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto cursor = platform::readCursorFile(bytes);
    if (!cursor)
        return 0;
    FUZZ_CHECK(!cursor->image.isNull());
    FUZZ_CHECK(cursor->image.width() >= 1 && cursor->image.width() <= 256);
    FUZZ_CHECK(cursor->image.height() >= 1 && cursor->image.height() <= 256);
    FUZZ_CHECK(cursor->image.rect().contains(cursor->hotspot));
    return 0;
}
