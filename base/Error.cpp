/*
 * Holds the catalogue of Portuguese message templates keyed by error number and fills their %n
 * places from arguments. describe looks up the template, falling back to an unknown-error text,
 * and substitutes in one left-to-right pass. makeError pairs the number with that text.
 */
#include "base/Error.h"

#include <QHash>

namespace base {

namespace {

const QHash<int, QString> &catalogue()
{
    // As a function-local static, the table is built once on first use, with thread-safe
    // initialisation, and is shared by every call. NoError has no entry.
    static const QHash<int, QString> table = {
        {OutOfMemory, QStringLiteral("Memória insuficiente.")},
        {FileNotFound, QStringLiteral("Ficheiro não encontrado: '%1'.")},
        {FileAlreadyExists, QStringLiteral("Não foi possível fazer a cópia de segurança antes de gravar: '%1' %2. Mude-lhe o nome ou tire-o da pasta do jogo e carregue em \"Grava\" de novo. Nada foi gravado.")},
        {BadFileName, QStringLiteral("'%1' não é a base de dados da tripulação: o editor abre só o ficheiro '%2' da pasta do jogo.")},
        {FileAccess, QStringLiteral("Erro de acesso ao caminho ou ficheiro '%1'.")},
        {DiskFull, QStringLiteral("Disco cheio: não foi possível gravar em '%1'. Liberte espaço no disco e carregue em \"Grava\" de novo.")},
        {DeviceUnavailable, QStringLiteral("Dispositivo não disponível: '%1'.")},
        {PermissionDenied, QStringLiteral("Permissão negada: '%1'.")},
        {DiskNotReady, QStringLiteral("O disco não está pronto: '%1'.")},
        {PathNotFound, QStringLiteral("Caminho não encontrado: '%1'.")},
        {InvalidFileFormat, QStringLiteral("Formato inválido no ficheiro '%1': %2")},
        {ClipboardFormat, QStringLiteral("O que foi largado ou colado não pode ser a foto: %1")},
        {InvalidPicture, QStringLiteral("Imagem inválida.")},
        {NoCurrentRecord, QStringLiteral("Não existe registo actual.")},
        {DuplicateValue, QStringLiteral("Não foi possível gravar em '%1': outro registo já tem este valor num campo que não admite valores repetidos (%2). Dê outro valor e carregue em \"Grava\" de novo.")},
        {DatabaseFileNotFound, QStringLiteral("Não foi possível encontrar o ficheiro '%1' na pasta '%2'. Inicie o programa na pasta do jogo.")},
        {DatabaseReadOnly, QStringLiteral("Não é possível gravar: a base de dados '%1' é só de leitura. Retire a protecção contra escrita do ficheiro e carregue em \"Grava\" de novo.")},
        {DiskIo, QStringLiteral("Erro de disco ao aceder a '%1': %2")},
        {PathTooLong, QStringLiteral("O caminho '%1' é longo demais para ser aberto: %2. Mova a pasta do jogo para um caminho mais curto, ou inicie o programa dentro dela.")},
        {NotADatabase, QStringLiteral("Não é possível abrir '%1' na pasta '%2': o ficheiro não é uma base de dados reconhecida ou está danificado.")},
        {DatabaseNeedsWriting, QStringLiteral("Não foi possível ler a base de dados '%1': %2 Dê permissão de escrita e inicie este programa de novo.")},
        {FolderReadOnly, QStringLiteral("Não foi possível gravar: a pasta '%1' do jogo é só de leitura, e o editor precisa de criar ficheiros nela (a cópia de segurança e o diário da base de dados). Dê permissão de escrita na pasta, ou copie o jogo para uma pasta onde possa escrever, e carregue em \"Grava\" de novo.")},
        {TableNotFound, QStringLiteral("Não foi encontrada a tabela '%1' na base de dados '%2' da pasta '%3'.")},
        {InvalidBookmark, QStringLiteral("Não existe o registo %1 na tabela '%2'.")},
        {RecordDeleted, QStringLiteral("O registo foi apagado por outro programa.")},
        {DatabaseInUse, QStringLiteral("Não foi possível ler a base de dados '%1': está a ser usada por outro programa (o jogo está aberto?). Feche-o e inicie este programa de novo.")},
        {DatabaseLocked, QStringLiteral("Não foi possível gravar: a base de dados '%1' está bloqueada por outro programa (o jogo está aberto?). Feche-o e carregue em \"Grava\" de novo.")},
        {FieldNotFound, QStringLiteral("Não foi encontrado o campo '%1' na tabela '%2' da base de dados '%3' na pasta '%4'.")},
        {ZeroLengthName, QStringLiteral("Têm de dar algum nome ao Astronauta.")},
        {DatabaseFailure, QStringLiteral("Erro da base de dados '%1': %2")},
        {ResourceNotFound, QStringLiteral("Recurso não encontrado: tipo '%1', número %2.")},
    };
    return table;
}

} // namespace

QString describe(int number, const QStringList &args)
{
    // One pass over the template, so that a "%1" inside a file name is left alone.
    const QString pattern = catalogue().value(number, QStringLiteral("Erro desconhecido."));
    QString text;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // Only one digit is read after '%', so templates can address %1 to %9; "%10" would be %1
        // followed by '0'. A '%' that is not followed by a digit, including one at the very end,
        // is copied as it stands.
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1].isDigit()) {
            const qsizetype index = pattern[i + 1].digitValue() - 1;
            // A place with no matching argument is copied literally: %0 gives index -1, and
            // describe(FileNotFound) with no args keeps '%1' in the text.
            if (index >= 0 && index < args.size()) {
                // Inserted text is never scanned again: with args {"a%2", "b"}, the template "%1
                // %2" becomes "a%2 b".
                text += args[index];
                ++i;
                continue;
            }
        }
        text += pattern[i];
    }
    return text;
}

// makeError(NoError) gives an Error that tests false yet still carries the unknown-error text.
Error makeError(int number, const QStringList &args)
{
    return Error{number, describe(number, args)};
}

} // namespace base
