/*
 * Builds the Portuguese sentences that the window's announcements and picture descriptions are
 * made of. Each one is a free function that returns a QString and keeps no state, so they may be
 * called in any order. Astronaut names are trimmed before use. Each function handles its own empty
 * inputs, so no sentence is left with a dangling comma or separator. detailsSentence reuses
 * moveSentence, so a details announcement opens the same way a move does.
 */
#include "app/SpokenSentences.h"

#include <QStringList>

#include <utility>

namespace app {

namespace {

// A value as it is heard: an empty one said to be empty rather than skipped.
QString heard(const QString &value)
{
    // Trimmed first, so a value of only spaces also counts as empty and is heard as "sem valor".
    const QString shown = value.trimmed();
    return shown.isEmpty() ? QStringLiteral("sem valor") : shown;
}

} // namespace

// Example: " Rita " with place 2 and count 12 gives "Rita, 2 de 12". A place of 0 or less leaves
// just "Rita". An empty name with place 2 gives "2 de 12" with no leading comma.
QString moveSentence(const QString &name, qint64 place, qint64 count)
{
    QString sentence = name.trimmed();
    if (place > 0) {
        if (!sentence.isEmpty())
            sentence += QStringLiteral(", ");
        sentence += QStringLiteral("%1 de %2").arg(place).arg(count);
    }
    return sentence;
}

QString unsavedSentence(const QString &storedName, const QString &typedName, bool nameChanged, const QString &picture)
{
    QStringList left;
    if (nameChanged) {
        // A blanked name is reported as erased rather than as an empty quoted name. The typed text
        // is trimmed both for this test and for the sentence.
        left << (typedName.trimmed().isEmpty() ? QStringLiteral("o nome apagado")
                                               : QStringLiteral("o nome %1").arg(typedName.trimmed()));
    }
    if (!picture.isEmpty())
        left << QStringLiteral("a foto %1").arg(picture);
    // With neither change pending, the empty string tells the caller there is nothing to announce.
    if (left.isEmpty())
        return {};
    const QString owner = storedName.trimmed();
    // Two items are joined by " e ", as in "o nome Ana Nova e a foto retrato.bmp". Without a
    // stored name the sentence drops its "em ..." part.
    const QString what = left.join(QStringLiteral(" e "));
    if (owner.isEmpty())
        return QStringLiteral("Ficou por gravar: %1.").arg(what);
    return QStringLiteral("Ficou por gravar em %1: %2.").arg(owner, what);
}

QString detailsSentence(const crew::CrewRecord &record, qint64 place, qint64 count)
{
    // The captions in the order they are heard, each paired with a pointer into record, so no
    // field string is copied here.
    const std::pair<const char *, const QString *> fields[] = {{"Profissão", &record.profissao},
        {"Valor do Contrato", &record.valor}, {"Status A", &record.statusA}, {"Status B", &record.statusB},
        {"Area", &record.area}, {"Saude", &record.saude}, {"Stress", &record.stress}, {"Fadiga", &record.fadiga}};
    // The list opens with the move sentence and the parts are joined with ". ", giving "Ana, 1 de
    // 3. Profissão: Piloto. ... Fadiga: sem valor.", with the last full stop added after the join.
    QStringList parts{moveSentence(record.nome, place, count)};
    for (const auto &[caption, value] : fields)
        parts << QStringLiteral("%1: %2").arg(QString::fromUtf8(caption), heard(*value));
    return parts.join(QStringLiteral(". ")) + u'.';
}

QString editingSentence(const QString &name)
{
    const QString shown = name.trimmed();
    return shown.isEmpty() ? QStringLiteral("A editar o nome e a foto; Grava guarda.")
                           : QStringLiteral("A editar o nome e a foto de %1; Grava guarda.").arg(shown);
}

QString savedSentence(const QString &name)
{
    return QStringLiteral("Gravado: %1").arg(name.trimmed());
}

QString emptyNameSentence()
{
    return QStringLiteral("Nome do Tripulante vazio: escreva o nome e carregue em Grava.");
}

QString pickedSentence(const QString &picture)
{
    return QStringLiteral("Imagem escolhida: %1").arg(picture);
}

QString loadFailedSentence(const QString &designText, const QString &fileName, const QString &reason)
{
    // designText comes first. A non-empty reason is appended after a space; an empty one adds
    // nothing.
    QString sentence = QStringLiteral("%1 %2 não abre.").arg(designText, fileName);
    if (!reason.isEmpty())
        sentence += u' ' + reason;
    return sentence;
}

QString folderSentence(const QString &drive, const QString &folder, int pictures)
{
    QString count;
    // Chooses singular or plural: 0 gives "nenhuma imagem", 1 gives "1 imagem", 5 gives "5
    // imagens".
    if (pictures == 0)
        count = QStringLiteral("nenhuma imagem");
    else if (pictures == 1)
        count = QStringLiteral("1 imagem");
    else
        count = QStringLiteral("%1 imagens").arg(pictures);
    const QString opened = QStringLiteral("pasta %1, %2").arg(folder, count);
    // With no drive, the sentence starts at the folder part, its first letter raised: "Pasta
    // fotos, 3 imagens". The text always begins with "pasta", so at(0) exists.
    if (drive.isEmpty())
        return opened.at(0).toUpper() + opened.mid(1);
    return QStringLiteral("Unidade %1: %2").arg(drive, opened);
}

QString emptyListSentence(const QString &listName)
{
    return QStringLiteral("%1: lista vazia").arg(listName);
}

QString pictureFromDiskDescription(const QString &picked, bool showsStoredPhoto)
{
    QString shown;
    // A picked file wins over the stored photo. The fixed sentence on how a picture gets here is
    // appended in every case.
    if (!picked.isEmpty())
        shown = QStringLiteral("Mostra %1, escolhida para foto do astronauta.").arg(picked);
    else if (showsStoredPhoto)
        shown = QStringLiteral("Mostra a foto guardada do astronauta.");
    else
        shown = QStringLiteral("Sem imagem.");
    return shown
        + QStringLiteral(" A imagem escolhida na lista de ficheiros, ou largada ou colada (Ctrl+V) aqui, que Grava "
                         "guarda como foto do astronauta.");
}

QString storedPhotoDescription(const QString &name, bool hasPhoto)
{
    const QString who = name.trimmed();
    if (!hasPhoto)
        return who.isEmpty() ? QStringLiteral("Sem foto guardada.") : QStringLiteral("%1 não tem foto guardada.").arg(who);
    return who.isEmpty() ? QStringLiteral("A foto guardada do astronauta.") : QStringLiteral("A foto guardada de %1.").arg(who);
}

} // namespace app
