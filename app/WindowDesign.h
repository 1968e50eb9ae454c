// The window's design: every control at its place and size, with its caption,
// colours, font, stacking, tab order, keys and the names assistive technology
// gives it. No behaviour lives here.
#pragma once

#include "crew/CrewFields.h"

#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QRect;
class QWidget;

namespace browser {
class DirectoryList;
class DriveList;
class FileList;
} // namespace browser

namespace app {

class CaptionFrame;
class CommandButton;
class NavigatorBar;
class PictureBox;

struct WindowDesign {
    static QString windowCaption();
    // The caption as a screen reader reads it: without the padding and brackets that place and
    // set it off to the eye.
    static QString spokenCaption();
    static constexpr int OuterWidth = 795;  // 11925 twips
    static constexpr int OuterHeight = 571; // 8565 twips
    static constexpr int OuterLeft = 2;     // 30 twips
    static constexpr int OuterTop = 22;     // 330 twips

    // Creates every control inside window, in stacking order.
    void build(QWidget *window);

    CaptionFrame *PainelEntrada = nullptr;
    PictureBox *ImageFundo = nullptr;
    PictureBox *Image1 = nullptr;
    PictureBox *Picture1 = nullptr;
    NavigatorBar *Data1 = nullptr;
    QLineEdit *Text3 = nullptr;
    QLineEdit *Text1 = nullptr;
    CommandButton *cmdUpdate = nullptr;
    CommandButton *cmdAdd = nullptr;
    CommandButton *BotaoFecha = nullptr;
    browser::DriveList *Drive1 = nullptr;
    browser::DirectoryList *Dir1 = nullptr;
    browser::FileList *File1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label9 = nullptr;
    QLabel *Label10 = nullptr;
    QLabel *Label11 = nullptr;
    QLabel *Label12 = nullptr;
    QLabel *Label13 = nullptr;
    QLabel *Label14 = nullptr;
    QLabel *Label15 = nullptr;
    QLabel *Label16 = nullptr;
    QLabel *Label17 = nullptr;
    QLabel *Label18 = nullptr;
    QLabel *Label19 = nullptr;
    QLabel *Label20 = nullptr;
    QLabel *Label21 = nullptr;

    // The labels that show a field of the current record as text, each with its field.
    struct BoundLabel {
        QLabel *label;
        crew::Field field;
    };
    std::vector<BoundLabel> boundLabels;

private:
    // A label bound to field, which shows it and writes nothing.
    QLabel *fieldLabel(QWidget *parent, const char *name, QRect rect, crew::Field field);
    void describeForAssistiveTechnology(QWidget *window);
};

} // namespace app
