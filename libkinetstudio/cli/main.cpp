// kstudio-tool: the studio's saved formats from a shell.
//
//   kstudio-tool value read  --canvas WxH CODE TEXT   the value of a saved text, as one line of JSON
//   kstudio-tool value write --canvas WxH CODE JSON   the saved text of a value given as JSON
//   kstudio-tool edit --canvas WxH [--templates DIR] [SCRIPT]
//                                                     runs an edit script (stdin without SCRIPT):
//       new | create KIND PARENT ALIAS [JSON map] | set OBJ ID JSON | get OBJ ID | delete OBJ |
//       duplicate OBJ | select OBJ... | undo | redo | echo TEXT | dump | load FILE | save [FILE] |
//       export FILE | paint FILE.png (the current scene's canvas) | reset OBJ FLAGS (channel bits) |
//       thumbnail W H (the current scene's canvas as its still) | preview MOVIE (its preview movie) |
//       frame N | key OBJ CHANNEL | keys OBJ CHANNEL | key-get OBJ CHANNEL FRAME ID |
//       select-key OBJ CHANNEL FRAME | move-keys OBJ D | copy-keys OBJ D |
//       track OBJ move D | resize S E | reverse | stretch F |
//       copy OBJ... | cut OBJ... | paste | retitle OBJ TEXT |
//       template-save OBJ NAME | template-load FILE | template-new NAME (with --templates DIR)
//       render N (the current scene's objects at frame N) | camera N (the scene's camera from its
//       first to its second preset) | transition OBJ N (a layer between its two placements)
//     CHANNEL is a keyframe kind ("Position"), its type id or "all".
//     OBJ is @alias (the first in pre-order from the Root) or an object's braced name; PARENT "-"
//     is the default parent. Exits 1 when a command failed.
//   kstudio-tool cat PACKAGE ENTRY                    one file of a package ("project/project.scene")
//                                                     to stdout; exits 1 when absent
#include "EditScript.h"
#include "ValueJson.h"

#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/io/RccManager.h"
#include "libkinetstudio/values/Utils.h"

#include <QFile>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <cstdlib>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: kstudio-tool value read --canvas WxH CODE TEXT\n"
                         "       kstudio-tool value write --canvas WxH CODE JSON\n"
                         "       kstudio-tool edit --canvas WxH [--templates DIR] [SCRIPT]\n"
                         "       kstudio-tool cat PACKAGE ENTRY\n");
    return 2;
}

bool parseCanvas(const QString& text, QSize& size)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return false;
    bool okW = false, okH = false;
    size = QSize(parts[0].toInt(&okW), parts[1].toInt(&okH));
    return okW && okH && size.width() > 0 && size.height() > 0;
}

void printLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // Fonts, pictures and the scenes' graphics scenes need an application, never a display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("cat")) {
        QByteArray bytes;
        QString error;
        // A bare file name is one of the package's folder.
        const QString entry = args[3].contains(QLatin1Char('/')) ? args[3] : QStringLiteral("project/") + args[3];
        if (!KStudio::RccManager::readEntry(args[2], entry, bytes, &error)) {
            std::fprintf(stderr, "kstudio-tool: %s\n", qPrintable(error));
            return 1;
        }
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        return 0;
    }
    QStringList editArgs = args;
    QString templates;
    const int templatesAt = editArgs.indexOf(QStringLiteral("--templates"));
    if (editArgs.value(1) == QLatin1String("edit") && templatesAt == 4) {
        if (editArgs.size() < 6) {
            std::fprintf(stderr, "kstudio-tool: --templates needs a folder\n");
            return 2;
        }
        templates = editArgs.at(5);
        editArgs.erase(editArgs.begin() + 4, editArgs.begin() + 6);
    }
    if (editArgs.size() >= 4 && editArgs.size() <= 5 && editArgs[1] == QLatin1String("edit") &&
        editArgs[2] == QLatin1String("--canvas")) {
        const QStringList& args = editArgs;
        QSize canvas;
        if (!parseCanvas(args[3], canvas)) {
            std::fprintf(stderr, "kstudio-tool: the canvas must be WIDTHxHEIGHT with positive numbers\n");
            return 2;
        }
        KStudio::GraphicsScene::setCanvasSize(canvas);
        QFile script;
        if (args.size() == 5) {
            script.setFileName(args[4]);
            if (!script.open(QIODevice::ReadOnly | QIODevice::Text)) {
                std::fprintf(stderr, "kstudio-tool: cannot read %s\n", qPrintable(args[4]));
                return 2;
            }
        } else if (!script.open(stdin, QIODevice::ReadOnly | QIODevice::Text)) {
            return 2;
        }
        QTextStream in(&script);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return KStudio::EditScript::run(in, out, err, templates) ? 0 : 1;
    }
    if (args.size() != 7 || args[1] != QLatin1String("value") || args[3] != QLatin1String("--canvas"))
        return usage();
    QSize canvas;
    if (!parseCanvas(args[4], canvas)) {
        std::fprintf(stderr, "kstudio-tool: the canvas must be WIDTHxHEIGHT with positive numbers\n");
        return 2;
    }
    bool okCode = false;
    const int code = args[5].toInt(&okCode);
    if (!okCode)
        return usage();
    KStudio::GraphicsScene::setCanvasSize(canvas);
    const auto type = KStudio::PropertyType(code);

    if (args[2] == QLatin1String("read")) {
        const KStudio::PropertyValue value = KStudio::PropertyValue::createFromString(type, args[6]);
        // One JSON value on one line: wrapped in an array, which is then taken off again.
        QByteArray json = QJsonDocument(QJsonArray{KStudio::ValueJson::toJson(value)}).toJson(QJsonDocument::Compact);
        printLine(json.mid(1, json.size() - 2));
        return 0;
    }
    if (args[2] == QLatin1String("write")) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson("[" + args[6].toUtf8() + "]", &error);
        if (error.error != QJsonParseError::NoError || doc.array().size() != 1) {
            std::fprintf(stderr, "kstudio-tool: the value is not one JSON value: %s\n",
                         qPrintable(error.errorString()));
            return 1;
        }
        KStudio::PropertyValue value;
        value.type = type;
        value.value = KStudio::ValueJson::fromJson(type, doc.array().at(0));
        printLine(KStudio::Utils::getValueString(value).toUtf8());
        return 0;
    }
    return usage();
}
