/*
 * Builds the window's controls inside a black caption frame, giving each its object name,
 * rectangle, palette, font, tab order and accessible name and description. build is the entry
 * point and creates the controls in stacking order: later children lie above earlier ones, so the
 * background picture, made first, lies lowest. Along the way it records each field-showing label
 * with its field in boundLabels. It ends by calling describeForAssistiveTechnology, which touches
 * most of the members build has just set, so it can only run after them.
 */
#include "app/WindowDesign.h"

#include "app/CaptionFrame.h"
#include "app/CommandButton.h"
#include "app/Design.h"
#include "app/NavigatorBar.h"
#include "app/PictureBox.h"
#include "app/StoredPictures.h"
#include "browser/DirectoryList.h"
#include "browser/DriveList.h"
#include "browser/FileList.h"
#include "pictures/PhotoBox.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <utility>

namespace app {

namespace {

// Colour values for the unsigned overloads of setColours and setTextColour, which pass each one
// through bgr before it reaches a palette.
constexpr unsigned White = 0x00FFFFFF;
constexpr unsigned Black = 0x00000000;
constexpr unsigned ListText = 0x00FFFFC0;
constexpr unsigned FieldText = 0x00E0E0E0;
constexpr unsigned NoteText = 0x00C0FFC0;

// The background goes to Window, Base and Button, and the text colour to the three matching text
// roles. Labels, line edits and buttons therefore take the pair whichever role they paint with,
// and since no group is named, every colour group gets it.
void setColours(QWidget *widget, QColor background, QColor text)
{
    QPalette colours = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        colours.setColor(role, background);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        colours.setColor(role, text);
    widget->setPalette(colours);
}

void setColours(QWidget *widget, unsigned background, unsigned text)
{
    setColours(widget, bgr(background), bgr(text));
}

// Buttons keep the standard look, not the colours of the black frame they sit on.
void useStandardColours(QWidget *widget)
{
    // Copies every role of the active, inactive and disabled groups from the application palette,
    // replacing whatever colours the widget's own palette holds for them.
    const QPalette standard = QApplication::palette();
    QPalette colours = widget->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            colours.setColor(group, QPalette::ColorRole(role), standard.color(group, QPalette::ColorRole(role)));
    }
    widget->setPalette(colours);
}

// Only WindowText changes; every other role keeps the widget's current palette.
void setTextColour(QWidget *widget, unsigned text)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, bgr(text));
    widget->setPalette(colours);
}

// Sets the object name and geometry and returns the widget with the type it was created with, so a
// call can be assigned straight to a typed member.
template<typename Widget>
Widget *place(Widget *widget, const char *name, QRect rect)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(rect);
    return widget;
}

enum class Look { Transparent, Opaque };

// Labels are plain text, top-aligned and never wrapped. Opaque fills a black background under the
// text colour; Transparent leaves whatever lies beneath visible.
QLabel *label(QWidget *parent, const char *name, QRect rect, const QString &caption, unsigned text,
    Qt::Alignment alignment = Qt::AlignLeft, Look look = Look::Transparent)
{
    auto *control = place(new QLabel(caption, parent), name, rect);
    control->setAlignment(alignment | Qt::AlignTop);
    control->setTextFormat(Qt::PlainText);
    control->setWordWrap(false);
    setTextColour(control, text);
    if (look == Look::Opaque) {
        setColours(control, Black, text);
        control->setAutoFillBackground(true);
    }
    return control;
}

} // namespace

QString WindowDesign::windowCaption()
{
    // Forty leading spaces push the title along the title bar; spokenCaption takes them out again.
    return QString(40, u' ') + QStringLiteral("Aplicação desenvolvida para o Jogo ZYL ver.:[1.1] - [1.2] ou [CE] ");
}

QString WindowDesign::spokenCaption()
{
    QString caption = windowCaption();
    // '[' becomes a space and ']' is dropped, then simplified collapses the runs: "ver.:[1.1] -
    // [1.2] ou [CE] " is read as "ver.: 1.1 - 1.2 ou CE".
    caption.replace(u'[', u' ').remove(u']');
    return caption.simplified();
}

QLabel *WindowDesign::fieldLabel(QWidget *parent, const char *name, QRect rect, crew::Field field)
{
    // Starts with no text; the pair stored in boundLabels is how this label is later found for its
    // field.
    QLabel *control = label(parent, name, rect, {}, FieldText);
    boundLabels.push_back({control, field});
    return control;
}

void WindowDesign::build(QWidget *window)
{
    // The window itself is white with black text; the frame created next is black with white text.
    setColours(window, White, Black);
    window->setAutoFillBackground(true);

    PainelEntrada = place(new CaptionFrame(QStringLiteral("zylcrew · editor da tripulação da ISS para o jogo ZYL"), window),
        "PainelEntrada", twipsRect(0, 0, 12015, 8535));
    setColours(PainelEntrada, Black, White);
    QWidget *frame = PainelEntrada;

    // Painted controls first, the background picture lowest, so that windowed
    // controls lie above them and transparent labels show the picture.
    ImageFundo = place(new PictureBox(PictureBox::Background::Transparent, frame), "ImageFundo",
        twipsRect(2160, 600, 9600, 7200));
    // Created before every other child of the frame, so it lies beneath all of them.
    // StoredPictures decodes it only once.
    ImageFundo->setPicture(StoredPictures::background());

    Label21 = label(frame, "Label21", twipsRect(120, 7920, 11655, 255),
        QStringLiteral("Personalize com esta aplicação o jogo ZYL mudando todas as fotos e nomes dos os Astronautas na ISS."),
        NoteText, Qt::AlignHCenter);
    // Label21 alone gets an explicit 8.25-point Arial font and a one-pixel plain box. Its
    // alignment is set again here to centre it vertically, replacing the top alignment that
    // label() gave it.
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    Label21->setFont(arial);
    Label21->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label21->setLineWidth(1);
    Label21->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    // The order of these calls fixes the order of the entries in boundLabels.
    Label20 = fieldLabel(frame, "Label20", twipsRect(3600, 4320, 2175, 255), crew::Field::Fadiga);
    Label19 = fieldLabel(frame, "Label19", twipsRect(3600, 3960, 2175, 255), crew::Field::Stress);
    Label18 = fieldLabel(frame, "Label18", twipsRect(3600, 3600, 2175, 255), crew::Field::Saude);
    Label17 = fieldLabel(frame, "Label17", twipsRect(3600, 3240, 4335, 255), crew::Field::Area);
    Label16 = fieldLabel(frame, "Label16", twipsRect(3600, 2880, 2175, 255), crew::Field::StatusB);
    Label15 = fieldLabel(frame, "Label15", twipsRect(3600, 2520, 2175, 255), crew::Field::StatusA);
    Label14 = fieldLabel(frame, "Label14", twipsRect(4200, 1800, 4575, 255), crew::Field::Profissao);
    Label12 = fieldLabel(frame, "Label12", twipsRect(4200, 2160, 1095, 255), crew::Field::Valor);
    Label13 = label(frame, "Label13", twipsRect(2520, 3240, 1335, 255), QStringLiteral("Area:"), White);
    Label11 = label(frame, "Label11", twipsRect(2520, 4320, 1335, 255), QStringLiteral("Fadiga:"), White);
    Label10 = label(frame, "Label10", twipsRect(2520, 2880, 1335, 255), QStringLiteral("Status B:"), White);
    Label9 = label(frame, "Label9", twipsRect(2520, 2520, 1335, 255), QStringLiteral("Status A:"), White);
    Label8 = label(frame, "Label8", twipsRect(2520, 3960, 1335, 255), QStringLiteral("Stress:"), White);
    Label7 = label(frame, "Label7", twipsRect(2520, 3600, 1335, 255), QStringLiteral("Saude:"), White);
    Label6 = label(frame, "Label6", twipsRect(2520, 1800, 1095, 255), QStringLiteral("Profissão:"), White);
    Label5 = label(frame, "Label5", twipsRect(2520, 960, 1455, 255), QStringLiteral("Nome do Tripulante:"), White);
    Label2 = label(frame, "Label2", twipsRect(2520, 2160, 1335, 255), QStringLiteral("Valor do Contrato:"), White);
    Label4 = label(frame, "Label4", twipsRect(8640, 1440, 1890, 255), QStringLiteral("Fotos em arquivo."), White,
        Qt::AlignHCenter);
    Label3 = label(frame, "Label3", twipsRect(2280, 5520, 1770, 255), QStringLiteral("Imagens em disco."), White,
        Qt::AlignHCenter);
    Image1 = place(new PictureBox(PictureBox::Background::Transparent, frame), "Image1", twipsRect(8775, 1740, 1830, 1875));
    Label1 = label(frame, "Label1", twipsRect(120, 8160, 11655, 255),
        QStringLiteral("Para alterar e gravar uma foto ou nome active o botão [Aceito] e depois [Grava]."), White,
        Qt::AlignHCenter, Look::Opaque);

    Data1 = place(new NavigatorBar(QStringLiteral("            Ver Astronautas na Estação"), frame), "Data1",
        twipsRect(4200, 1320, 4335, 300));
    // The standard palette first, then only the Window and WindowText roles are turned to black
    // and ListText, so every other role stays standard.
    useStandardColours(Data1);
    {
        QPalette colours = Data1->palette();
        colours.setColor(QPalette::Window, bgr(Black));
        colours.setColor(QPalette::WindowText, bgr(ListText));
        Data1->setPalette(colours);
    }

    Text3 = place(new QLineEdit(frame), "Text3", twipsRect(4200, 960, 4335, 285));
    Text3->setAlignment(Qt::AlignHCenter);
    setColours(Text3, 0x00E0E0E0, Black);

    cmdUpdate = place(new CommandButton(QStringLiteral("Grava"), frame), "cmdUpdate", twipsRect(9720, 960, 645, 285));
    cmdUpdate->setEnabled(false);
    cmdAdd = place(new CommandButton(QStringLiteral("Aceito"), frame), "cmdAdd", twipsRect(9000, 960, 630, 300));

    Text1 = place(new QLineEdit(QStringLiteral("*.Bmp; *.Wmf; *.Ico"), frame), "Text1", twipsRect(120, 7080, 1935, 285));
    setColours(Text1, Black, White);

    Dir1 = place(new browser::DirectoryList(frame), "Dir1", twipsRect(120, 1080, 1935, 1830));
    Drive1 = place(new browser::DriveList(frame), "Drive1", twipsRect(120, 840, 1935, 315));
    File1 = place(new browser::FileList(frame), "File1", twipsRect(120, 2835, 1935, 4155));

    BotaoFecha = place(new CommandButton(QStringLiteral("Saida"), frame), "BotaoFecha", twipsRect(11040, 960, 600, 300));
    // Done after all three buttons exist, so none of them keeps colours from the black frame's
    // palette.
    for (QWidget *button : std::initializer_list<QWidget *>{cmdUpdate, cmdAdd, BotaoFecha})
        useStandardColours(button);

    // The picture box belongs to the window itself, above the frame.
    Picture1 = place(new PictureBox(PictureBox::Background::Opaque, window), "Picture1",
        QRect(QPoint(px(2280), px(6000)), pictures::PhotoBoxSize));
    // Parented to the window rather than the frame and created after it, so it lies above the
    // frame. Its position goes through px, while its size is the fixed pictures::PhotoBoxSize.
    setColours(Picture1, QColor(pictures::PhotoBoxBackground), bgr(White));
    Picture1->setFocusPolicy(Qt::StrongFocus);

    // Every control in the tab chain takes focus by both click and Tab. The chain runs from Saida
    // through the file, drive and folder lists, the pattern box, Aceito, Grava and the photo box
    // to the name box.
    for (QWidget *control : std::initializer_list<QWidget *>{BotaoFecha, File1, Drive1, Dir1, Text1, cmdAdd, cmdUpdate,
             Picture1, Text3})
        control->setFocusPolicy(Qt::StrongFocus);
    QWidget::setTabOrder(BotaoFecha, File1);
    QWidget::setTabOrder(File1, Drive1);
    QWidget::setTabOrder(Drive1, Dir1);
    QWidget::setTabOrder(Dir1, Text1);
    QWidget::setTabOrder(Text1, cmdAdd);
    QWidget::setTabOrder(cmdAdd, cmdUpdate);
    QWidget::setTabOrder(cmdUpdate, Picture1);
    QWidget::setTabOrder(Picture1, Text3);

    Data1->takeKeysFrom(Text3);
    Data1->takeKeysFrom(Text1);
    // Runs last, once every control it names exists.
    describeForAssistiveTechnology(window);
}

// Names from the captions beside the controls; a caption label's buddy is the control it
// names. The captions have no '&', so no buddy gains an access key.
void WindowDesign::describeForAssistiveTechnology(QWidget *window)
{
    const auto describe = [](QWidget *control, const QString &name, const QString &description) {
        control->setAccessibleName(name);
        control->setAccessibleDescription(description);
    };
    Label5->setBuddy(Text3);
    describe(Text3, QStringLiteral("Nome do Tripulante"),
        QStringLiteral("O nome do astronauta mostrado; depois de Aceito, Grava guarda o nome escrito aqui."));
    Label3->setBuddy(Picture1);
    describe(Picture1, QStringLiteral("Imagens em disco"),
        QStringLiteral("A imagem escolhida na lista de ficheiros, ou largada ou colada (Ctrl+V) aqui, que Grava "
                       "guarda como foto do astronauta."));
    Label4->setBuddy(Image1);
    describe(Image1, QStringLiteral("Fotos em arquivo"), QStringLiteral("A foto guardada do astronauta mostrado."));
    // "Imagens em disco" lies over the frame that holds its caption.
    PainelEntrada->hold(Picture1);
    // The background picture has no name: it only decorates (see AccessibleControls).
    window->setAccessibleName(spokenCaption());
    describe(Drive1, QStringLiteral("Unidades"), QStringLiteral("A unidade de disco onde procurar imagens."));
    describe(Dir1, QStringLiteral("Pastas"),
        QStringLiteral("As pastas da unidade; a pasta aberta mostra as suas imagens."));
    describe(File1, QStringLiteral("Ficheiros de imagem"),
        QStringLiteral("Os ficheiros BMP, WMF e ICO da pasta aberta; o escolhido aparece em Imagens em disco."));
    describe(Text1, QStringLiteral("Pasta aberta"),
        QStringLiteral("Os tipos de ficheiro procurados e, depois de mudar de pasta, o caminho da pasta aberta."));
    describe(cmdAdd, QStringLiteral("Aceito"), QStringLiteral("Permite mudar o nome e a foto do astronauta mostrado."));
    describe(cmdUpdate, QStringLiteral("Grava"), QStringLiteral("Guarda o nome e a foto no ficheiro do jogo."));
    describe(BotaoFecha, QStringLiteral("Saida"), QStringLiteral("Termina o programa sem gravar."));
    Data1->setAccessibleDescription(
        QStringLiteral("Muda o astronauta mostrado: primeiro, anterior, seguinte, último."));

    // Each shown value is heard with its caption (see AccessibleCaptionedLabel).
    const std::pair<QLabel *, QLabel *> captioned[] = {{Label6, Label14}, {Label2, Label12}, {Label9, Label15},
        {Label10, Label16}, {Label13, Label17}, {Label7, Label18}, {Label8, Label19}, {Label11, Label20}};
    // Each pair is a caption and then its value, in the same order in which detailsSentence
    // announces the fields.
    for (const auto &[caption, value] : captioned) {
        caption->setBuddy(value);
        // Its interface was made as its text was set, before it became a caption: it is made
        // again, as a caption's (see AccessibleControls).
        if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(caption))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

} // namespace app
