// What the window says to a player who does not see it, as plain text: the sentences its
// announcements and its pictures' descriptions are made of. Nothing here shows or speaks.
#pragma once

#include "crew/CrewRecord.h"

#include <QString>

namespace app {

// Who is shown and where in the crew: "Rita Jesus, 2 de 12"; the name alone without a place.
QString moveSentence(const QString &name, qint64 place, qint64 count);

// What a move or a close left behind of the shown astronaut's record: the name typed in the
// name box when it differs from the stored one, and the picture picked; empty when nothing
// was. "Ficou por gravar em Ana Sousa: o nome Ana Nova e a foto retrato.bmp."
QString unsavedSentence(const QString &storedName, const QString &typedName, bool nameChanged, const QString &picture);

// The astronaut with every attribute and its caption, for the details key.
QString detailsSentence(const crew::CrewRecord &record, qint64 place, qint64 count);

// "Aceito" pressed: the shown astronaut's name and photo may now be changed.
QString editingSentence(const QString &name);

// "Grava" wrote the record: "Gravado: Ana Sousa".
QString savedSentence(const QString &name);

// After the refusal of an empty name, the name box that the focus returns to.
QString emptyNameSentence();

// A picture put into "Imagens em disco": "Imagem escolhida: retrato.bmp".
QString pickedSentence(const QString &picture);

// A picture that does not load, as heard in its message box, whose text is the design's.
QString loadFailedSentence(const QString &designText, const QString &fileName, const QString &reason);

// A folder opened in the photo browser with the number of pictures listed, after the drive it
// lies on when a drive change opened it: "Unidade /media/fotos: pasta fotos, 3 imagens".
QString folderSentence(const QString &drive, const QString &folder, int pictures);

// A list that takes the focus with nothing in it.
QString emptyListSentence(const QString &listName);

// Descriptions of the two photo boxes, saying what each shows.
QString pictureFromDiskDescription(const QString &picked, bool showsStoredPhoto);
QString storedPhotoDescription(const QString &name, bool hasPhoto);

} // namespace app
