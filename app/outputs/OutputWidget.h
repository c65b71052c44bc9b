#pragma once
// One numbered row of the external outputs dialog: the output device (a screen, NDI, a DeckLink
// or AJA output port, a sound device), its format, the picture it carries (a mix, a multiview
// or an input slot) and the alpha or keyer mode. The row keeps its settings as the member
// "EXTERNAL n" of the project document's "PLAYOUT" object and holds the output record the
// engine starts the device from.
//
// The layout-type names and parsers here are this row's own storage form: a NONE or MULTIVIEW
// source is written with its number ("MULTIVIEW 5" for the four-tile multiview), and an
// unknown name reads as -1.
//
// Thread: the user-interface thread. Owned by the dialog.

#include "app/project/OutputInterface.h"
#include "libingest/output/OutputInfo.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QLabel>
#include <QMap>
#include <QWidget>

class QGridLayout;

class Ui_OutputWidget {
public:
    QGridLayout* gridLayout;
    QLabel* deviceLabel;
    QLabel* formatLabel;
    QLabel* sourceLabel;
    QLabel* alphaLabel;
    QLabel* outputLabel;
    ComboBox* deviceList;
    ComboBox* formatList;
    ComboBox* sourceList;
    ComboBox* alphaList;

    void setupUi(QWidget* widget);
    void retranslateUi(QWidget* widget);
};

using LayoutSelection = QMap<int, int>;

class OutputWidget : public QWidget {
    Q_OBJECT
public:
    // Device types of the device list's entries.
    enum DeviceType { NoDevice = 0, Screen = 1, Ndi = 2, DeckLink = 3, SystemAudio = 4, Aja = 6 };
    // Colour formats the row sets (indexes of the pixel-format names).
    enum ColorFormat { Uyvy = 11, Uyva = 13, Bgra = 20 };

    OutputWidget(QWidget* parent, OutputInterface* document, int row, bool showLabels);
    ~OutputWidget() override;

    void reloadPresets();
    void loadSetting();
    void saveSetting();
    void uiSetting();
    void ndiSetting();
    bool validCheck() const;
    const OutputInfo& outputInfo() const { return m_info; }
    QString id() const;
    Ui_OutputWidget& form() { return m_ui; }

    static const char* const LayoutTypeName[18];
    static QString DisplayLayoutName(int type, int index, bool withName, bool withIndex);
    static QString DisplayLayoutNameTr(int type, int index, bool withName, bool withIndex);
    static int layoutTypeFromString(const QString& text);
    static int layoutIndexFromString(const QString& text);

private slots:
    void videoDeviceChange(int index);
    void videoFormatChange(int index);
    void sourceChange(int index);
    void alphaChange(int index);

private:
    void resetRecord();
    void addSource(const QString& text, int type, int index);
    void addMixSources();
    void addInputSources(std::initializer_list<int> types);
    QString projectFormatText() const;

    Ui_OutputWidget m_ui;
    OutputInfo m_info;
    int m_row;
    OutputInterface* m_document;
};

Q_DECLARE_METATYPE(LayoutSelection)
