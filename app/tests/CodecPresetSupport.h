#pragma once
// What the codec preset tests share: a private user account with the shipped presets unpacked
// and the preset store over its folder, and the operator's hands on combo boxes and buttons
// (the list opened by a click and the entry clicked).

#include "app/outputs/CodecManager.h"
#include "app/project/ProjectManager.h"
#include "app/tests/AppTestSupport.h"
#include "libkinetengine/tests/QtPrinters.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace presettest {

inline bool waitUntil(const std::function<bool()>& cond, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Chooses the entry with that text as the operator does from the keyboard: the combo box
// takes focus, Home goes to its first entry and Down steps on (over separators) to the entry.
inline bool choose(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        ADD_FAILURE() << "no entry " << text.toStdString() << " in " << combo->objectName().toStdString();
        return false;
    }
    if (!combo->isVisible()) {
        ADD_FAILURE() << combo->objectName().toStdString() << " is not shown";
        return false;
    }
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(combo, Qt::Key_Home);
    for (int step = 0; step < combo->count() && combo->currentIndex() < index; ++step)
        QTest::keyClick(combo, Qt::Key_Down);
    if (combo->currentIndex() != index) {
        ADD_FAILURE() << "the keys did not reach " << text.toStdString();
        return false;
    }
    return true;
}

// Opens the combo box's list with a click and clicks the entry with that text.
inline bool chooseByMouse(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        ADD_FAILURE() << "no entry " << text.toStdString() << " in " << combo->objectName().toStdString();
        return false;
    }
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* view = combo->view();
    if (!waitUntil([&] { return view->isVisible(); })) {
        ADD_FAILURE() << "the list of " << combo->objectName().toStdString() << " did not open";
        return false;
    }
    const QModelIndex item = view->model()->index(index, combo->modelColumn(), combo->rootModelIndex());
    view->scrollTo(item);
    // An open list takes no release for a double-click interval (the click that opened it).
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(item).center());
    waitUntil([&] { return !view->isVisible(); });
    if (combo->currentIndex() != index) {
        ADD_FAILURE() << "clicking " << text.toStdString() << " did not select it";
        return false;
    }
    return true;
}

// Types text into an editable combo box's field, replacing what it holds.
inline void typeInto(QComboBox* combo, const QString& text)
{
    QLineEdit* edit = combo->lineEdit();
    ASSERT_NE(edit, nullptr) << combo->objectName().toStdString() << " is not editable";
    QTest::mouseDClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

inline void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

inline QJsonObject readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

inline void writeJson(const QString& path, const QJsonObject& object)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(QJsonDocument(object).toJson());
}

inline QStringList comboTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// A private account whose first start unpacked the shipped presets, with the store over them.
class PresetHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = std::make_unique<ProjectManager>();
        store = new CodecManager(*manager->contentsSettings()); // the project manager deletes it
        folder = manager->contentsSettings()->codecProfilesPath;
    }
    void TearDown() override { manager.reset(); }

    QStringList presetFiles() const
    {
        QStringList files = QDir(folder).entryList({"*.json"}, QDir::Files);
        files.sort();
        return files;
    }
    void emptyFolder()
    {
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            QFile::remove(folder + "/" + name);
    }

    apptest::TempHome home;
    std::unique_ptr<ProjectManager> manager;
    CodecManager* store = nullptr;
    QString folder;
};

} // namespace presettest
