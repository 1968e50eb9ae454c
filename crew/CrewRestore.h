// The backup copy of the crew database put back in its place, beside the backup it restores.
#pragma once

#include "base/Error.h"

#include <QString>

namespace crew {

class CrewRestore
{
public:
    // Puts "stshv11.avm.bak" of the game folder back as "stshv11.avm", once the copy passes the
    // same check as the backup copy the editor keeps (DatabaseBackup::check). The current file is
    // kept beside it under a name no file has yet ("stshv11.avm.N.bak", given in *keptName; empty
    // when there was none): a sound crew file as a checked copy, anything else moved there whole.
    // The copy is written into "stshv11.avm" with SQLite's backup interface, in one transaction;
    // a crew file in WAL mode whose pages are of another size than the copy's is taken out of WAL
    // mode for it and put back after. Refuses while another program holds a lock on either file
    // or reads the crew file, or while another import or restore of the companion writes it; a
    // refused restore changes nothing and leaves no kept file behind. A copy of its own is
    // asked for (DatabaseBackup::checkCopy), and one with no records is refused unless
    // emptyCopy says to restore it. A crew file that is a symbolic link is followed: the copy
    // is written into the file it leads to, which must be a sound crew file, and the link stays.
    // The backup copy stays as it is.
    enum class EmptyCopy { Refuse, Restore };

    static base::Error restore(const QString &gameDirectory, QString *keptName, EmptyCopy emptyCopy = EmptyCopy::Refuse);
};

} // namespace crew
