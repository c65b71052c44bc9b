#pragma once
// The name and resolution of the source of the slot the input configuration dialog shows.
//
// Thread: the user-interface thread.

#include <QWidget>

class MediaGroup;
class QGridLayout;
class QFont;
class QFrame;
class QLabel;

struct Ui_MediaInfoWidget {
    QGridLayout* gridLayout = nullptr;
    QFrame* line = nullptr;
    QLabel* label = nullptr;
    QLabel* name = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* resolution = nullptr;
    void setupUi(QWidget* root);
    void retranslateUi(QWidget* root);
};

class MediaInfoWidget : public QWidget {
    Q_OBJECT
public:
    explicit MediaInfoWidget(QWidget* parent = nullptr);
    ~MediaInfoWidget() override;

    // Shows the slot as if a broadcast for its group had arrived.
    void initLayout(int layoutType, int layoutIndex);
    QLabel* nameLabel() const;
    QLabel* resolutionLabel() const;
    // The text when it fits width in font; otherwise its start and its end around the ellipsis.
    static QString boundingText(int width, const QString& text, const QString& ellipsis, const QFont& font);

private slots:
    void mediaChanged(int notify, MediaGroup* media);

private:
    Ui_MediaInfoWidget* ui;
    int m_layoutType = -1;
    int m_layoutIndex = -1;
};
