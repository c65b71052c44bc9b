#pragma once
// What the operator's hands do in the streaming dialog: type into a field (its text replaced),
// add a custom server with "+" and its dialog, add a streaming entry of what the page shows.

#include "app/outputs/StreamingSetup.h"
#include "app/outputs/streaming/BaseWidget.h"
#include "app/outputs/streaming/ServerDialog.h"
#include "app/outputs/streaming/Ui_StreamingSetup.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/CodecPresetSupport.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace presettest {

// What the operator's hands do in the dialog.
struct Hands {
    StreamingSetup& setup;
    Ui_StreamingSetup& ui() { return *setup.form(); }
    BaseWidget* base() { return ui().baseWidget; }

    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // "+" of the custom servers, the server dialog filled and accepted.
    void addServer(const QString& title, const QString& url, const QString& key)
    {
        apptest::answerNextModal([=](QWidget* modal) {
            auto* dialog = qobject_cast<ServerDialog*>(modal);
            if (!dialog) {
                ADD_FAILURE() << "no server dialog";
                modal->close();
                return;
            }
            type(dialog->form().title, title);
            type(dialog->form().streamUrlInput, url);
            type(dialog->form().streamKeyInput, key);
            click(dialog->form().buttonBox->button(QDialogButtonBox::Ok));
        });
        click(base()->customAdd);
    }
    void addPreset(const QString& name)
    {
        type(ui().presetName, name);
        click(ui().addPreset);
    }
};

} // namespace presettest
