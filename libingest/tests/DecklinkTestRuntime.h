#pragma once
// Our DeckLink runtime for tests: loaded from its build folder, with a board model of the
// test's own and its control functions at hand.

#include "libingest/decklink/DecklinkApi.h"
#include "runtimes/decklink/DeckLinkRuntimeControl.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cstdlib>
#include <string>

namespace dltest {

inline QString runtimeFolder()
{
    if (const char* bin = std::getenv("TQ_BINARY_DIR"))
        return QString::fromLocal8Bit(bin) + "/runtimes/decklink";
    // Run by hand: the test program lies in <build>/bin.
    const QString exe = QFileInfo("/proc/self/exe").canonicalFilePath();
    return QFileInfo(exe).dir().absoluteFilePath("../runtimes/decklink");
}

template <typename F>
F control(const char* name)
{
    return reinterpret_cast<F>(DecklinkApi::symbol(name));
}

// Two boards of one name (the second without format detection), an output-only board and a
// board whose attributes cannot be read. Small test modes keep the loopback cheap.
inline const char* kModel = R"JSON({"boards":[
 {"displayName":"Duo (1)","modelName":"DeckLink Duo",
  "attributes":{"infd":true,"keyi":true,"keye":false,"keyh":true,"vicn":3,"aicn":5},
  "inputModes":[{"name":"Test 160p","code":"ts30","width":160,"height":90,"duration":1001,"scale":30000,"field":"prog","flags":4},
                {"name":"Test 160i","code":"ti30","width":160,"height":90,"duration":1001,"scale":30000,"field":"uppr","flags":4},
                "NTSC","1080p59.94"],
  "outputModes":[{"name":"Test 160p","code":"ts30","width":160,"height":90,"duration":1001,"scale":30000,"field":"prog","flags":4},
                 {"name":"Test 320p","code":"tt30","width":320,"height":180,"duration":1001,"scale":30000,"field":"prog","flags":4},
                 "NTSC","NTSC 23.98","PAL","1080p59.94","1080i59.94"]},
 {"displayName":"Duo (1)","modelName":"DeckLink Duo",
  "attributes":{"infd":false,"keyi":false,"keye":false,"keyh":false,"vicn":1,"aicn":1},
  "inputModes":[{"name":"Test 160p","code":"ts30","width":160,"height":90,"duration":1001,"scale":30000,"field":"prog","flags":4}],
  "outputModes":[{"name":"Test 160p","code":"ts30","width":160,"height":90,"duration":1001,"scale":30000,"field":"prog","flags":4}]},
 {"displayName":"Playout Only","modelName":"DeckLink Playout Only","input":false,
  "attributes":{"keyi":false,"keye":false,"keyh":false,"vicn":0,"aicn":0},"outputModes":["1080p59.94","NTSC"]},
 {"displayName":"Broken","modelName":"DeckLink Broken","attributes":false}
]})JSON";

// Points the process at the runtime and loads the model; false when the runtime is missing.
inline bool loadRuntime(const char* model = kModel)
{
    DecklinkApi::setLibraryFolder(runtimeFolder());
    auto load = control<TqDeckLinkLoadModelFn>("TqDeckLinkLoadModel");
    return load && load(model) == 0;
}

// Leaves the runtime without boards, as a machine without DeckLink cards: the next test in
// the process finds none of the last one's.
inline void removeBoards()
{
    if (auto load = control<TqDeckLinkLoadModelFn>("TqDeckLinkLoadModel"))
        load(R"({"boards":[]})");
}

inline std::string readLog(int board)
{
    auto read = control<TqDeckLinkReadLogFn>("TqDeckLinkReadLog");
    const int n = read(board, nullptr, 0);
    std::string out(size_t(n) + 1, '\0');
    read(board, &out[0], n + 1);
    out.resize(size_t(n));
    return out;
}

} // namespace dltest
