// The item a screen reader asks for (a character, word, sentence, line or the whole text, at,
// before or after an offset) found over any text: each answer comes, lies within the text, holds
// the text between its ends, and the items at, before and after an offset meet.
#include "TextSamples.h"
#include "app/accessible/TextBoundarySearch.h"

#include <QTest>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using app::TextBoundarySearch;
using Side = TextBoundarySearch::Side;

// Registers Side with the meta-type system so that addColumn and QFETCH in the known-answer rows
// can carry it.
Q_DECLARE_METATYPE(TextBoundarySearch::Side)

namespace {

// Every boundary kind the offset walk and the unknown-offset check run through, from single
// characters to the whole text.
const QAccessible::TextBoundaryType Kinds[] = {QAccessible::CharBoundary, QAccessible::WordBoundary,
    QAccessible::SentenceBoundary, QAccessible::LineBoundary, QAccessible::ParagraphBoundary, QAccessible::NoBoundary};

// Index i holds the answer for offset i - 2, so index 0 is the caret, index 1 the end, and a text
// of length 9 gives 14 entries per side (offsets -2 to 11).
struct Answers {
    // By offset from -2 to two past the end, at, before and after it.
    std::vector<TextBoundarySearch::Piece> at, before, after;
};

// How many offsets beyond the end are asked; for length 9 the last one asked is 11.
constexpr int Past = 2;

// Every answer for one kind of item, found on a thread of its own: none when they have not all
// come within ten seconds.
std::optional<Answers> answersWithin10s(const QString &text, QAccessible::TextBoundaryType kind, int caret)
{
    // The promise sits behind a shared pointer so that the detached thread's copy keeps it alive
    // when the wait gives up and this function returns first.
    auto promise = std::make_shared<std::promise<Answers>>();
    std::future<Answers> future = promise->get_future();
    // Everything is captured by value, so the thread owns its own copies of the text, kind, caret
    // and promise. Detaching means a search that never finishes is left running rather than
    // holding up the test.
    std::thread([=] {
        const TextBoundarySearch search(text, kind);
        Answers answers;
        // The three sides are pushed together for each offset, so the same index in the three
        // vectors always refers to the same offset.
        for (int offset = -2; offset <= int(text.size()) + Past; ++offset) {
            answers.at.push_back(search.find(Side::At, offset, caret));
            answers.before.push_back(search.find(Side::Before, offset, caret));
            answers.after.push_back(search.find(Side::After, offset, caret));
        }
        promise->set_value(std::move(answers));
    }).detach();
    // The wait gives up after ten seconds; the caller then reports that no answer came for this
    // kind.
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return std::nullopt;
    // The future is ready here, so get returns without blocking.
    return future.get();
}

// Formats a piece as its text and both ends, e.g. "'Ana' 0..3". Comparing these strings checks the
// text and both ends of two pieces at once, and the same string appears in failure messages.
QString describe(const TextBoundarySearch::Piece &piece)
{
    return QStringLiteral("'%1' %2..%3").arg(piece.text).arg(piece.start).arg(piece.end);
}

// An empty piece lying exactly at the offset; this is the form expected for nothing before the
// first item (at 0) and nothing after the last (at the length).
bool nothingAt(const TextBoundarySearch::Piece &piece, int offset)
{
    return piece.start == offset && piece.end == offset && piece.text.isEmpty();
}

// What is wrong with the answers at the offset asked at index (offset as it stands, -2 for the
// caret, -1 for the end), if anything.
QString fault(const QString &text, QAccessible::TextBoundaryType kind, const Answers &answers, int index, int offset)
{
    const int length = int(text.size());
    const TextBoundarySearch::Piece &at = answers.at[index];
    const TextBoundarySearch::Piece &before = answers.before[index];
    const TextBoundarySearch::Piece &after = answers.after[index];
    // The table runs the same range and text checks over all three sides in turn, naming the side
    // in any failure.
    const std::pair<const char *, const TextBoundarySearch::Piece *> sides[] = {
        {"at", &at}, {"before", &before}, {"after", &after}};
    for (const auto &[side, piece] : sides) {
        // Ends must satisfy 0 <= start <= end <= length. This is checked before mid is used, so
        // the text comparison below only ever sees ends inside the text.
        if (!(0 <= piece->start && piece->start <= piece->end && piece->end <= length))
            return QLatin1String(side) + QLatin1String(" out of the text: ") + describe(*piece);
        if (piece->text != text.mid(piece->start, piece->end - piece->start))
            return QLatin1String(side) + QLatin1String(" not the text between its ends: ") + describe(*piece);
    }
    // The special offsets answer as the offsets they stand for.
    const int same = offset + 2;
    // same is the index of the resolved offset. With length 9 and caret 4, index 0 (offset -2) is
    // compared with index 6, while index 1 (offset -1) and offsets 10 and 11 are compared with
    // index 11. An ordinary offset inside the text is its own index and is skipped.
    if (same != index
        && (describe(at) != describe(answers.at[same]) || describe(before) != describe(answers.before[same])
            || describe(after) != describe(answers.after[same])))
        return QStringLiteral("not as at offset %1").arg(offset);

    // An offset inside the text must have an item covering it, using the half-open range start <=
    // offset < end.
    if (offset < length) {
        if (!(at.start <= offset && offset < at.end))
            return QLatin1String("at does not hold the offset: ") + describe(at);
        // The item before ends where the one at the offset starts; none before the first.
        if (at.start == 0 ? !nothingAt(before, 0) : !(before.end == at.start && before.start < before.end))
            return QLatin1String("before does not meet ") + describe(at) + QLatin1String(": ") + describe(before);
        // The item after starts where it ends; none after the last.
        if (at.end == length ? !nothingAt(after, length) : !(after.start == at.end && after.start < after.end))
            return QLatin1String("after does not meet ") + describe(at) + QLatin1String(": ") + describe(after);
        // An empty string means no fault was found.
        return {};
    }
    // At the end: no character, the last of the other items, nothing after it.
    if (!nothingAt(after, length))
        return QLatin1String("after the end: ") + describe(after);
    // At the end, a character item must be nothing at the length. Any other kind must end at the
    // length: "Ana Sousa" by words gives "Sousa" 4..9.
    if (kind == QAccessible::CharBoundary ? !nothingAt(at, length) : at.end != length)
        return QLatin1String("at the end: ") + describe(at);
    // Together with the end check above, a start of 0 makes the piece the whole text.
    if (kind == QAccessible::NoBoundary && at.start != 0)
        return QLatin1String("not the whole text: ") + describe(at);
    // Before the end: the line before the last; the last of the other items, or the one before it
    // when the text ends in what ends no item (spaces after the last word).
    const bool byLines = kind == QAccessible::LineBoundary || kind == QAccessible::ParagraphBoundary;
    // For lines and paragraphs, or an empty text, the item at the end is itself the last item: in
    // "Ana\nRita\n" this is the empty 9..9 after the final line feed. For other kinds, the last
    // item is the one holding the final character, i.e. index length + 1.
    const TextBoundarySearch::Piece &last = byLines || length == 0 ? at : answers.at[length - 1 + 2];
    // When nothing lies before the last item, the item before the end may only be nothing at 0. A
    // piece reaching the length is the exception; it is then checked against the last item below.
    if (kind == QAccessible::NoBoundary || last.start == 0) {
        if (!nothingAt(before, 0) && before.end != length)
            return QLatin1String("before the first item: ") + describe(before);
    }
    // For kinds other than lines, an item before the end that reaches the length must be the last
    // item itself. In "Ana Sousa", before 9 is "Sousa" 4..9, the same as at offset 8.
    if (!byLines && before.end == length) {
        // Otherwise it must end where the last item starts and not be empty. In "Ana  Sousa " the
        // last item is the trailing " " 10..11, so before 11 must end at 10, as "Sousa" 5..10
        // does.
        if (describe(before) != describe(last))
            return QLatin1String("before the end, not the last item ") + describe(last) + QLatin1String(": ")
                + describe(before);
    } else if (last.start > 0 && !(before.end == last.start && before.start < before.end)) {
        return QLatin1String("before the end does not meet ") + describe(last) + QLatin1String(": ") + describe(before);
    }
    // Every check at the end passed.
    return {};
}

} // namespace

// For each test function QTest runs its _data function first, then the function once per row it
// added.
class TextBoundarySearchTest : public QObject
{
    Q_OBJECT

private slots:
    void everyOffsetAnswers_data();
    void everyOffsetAnswers();
    void knownAnswers_data();
    void knownAnswers();
    void unknownOffsetHasNoPiece();
};

void TextBoundarySearchTest::everyOffsetAnswers_data()
{
    QTest::addColumn<QString>("text");
    const QList<testing_support::TextSample> samples = testing_support::textSamples();
    // An empty sample table fails here instead of leaving only the fixed rows below.
    QVERIFY2(!samples.isEmpty(), "no texts in the table");
    for (const testing_support::TextSample &sample : samples)
        QTest::newRow(qPrintable(sample.name)) << sample.text;
    // The fixed rows add texts with an empty line between line feeds, a line feed at the end, a
    // lone line feed, and a 4405-character text. For the long text every offset must be answered
    // for each kind within the ten-second limit.
    QTest::newRow("line feeds") << QStringLiteral("Ana\nRita\n\nBruno");
    QTest::newRow("line feed last") << QStringLiteral("Ana\n");
    QTest::newRow("line feed only") << QStringLiteral("\n");
    QTest::newRow("very long name") << QStringLiteral("Astronauta ").repeated(400) + QStringLiteral("*.Bmp");
}

void TextBoundarySearchTest::everyOffsetAnswers()
{
    QFETCH(QString, text);
    const int length = int(text.size());
    // The caret sits in the middle (4 for length 9), so offset -2 resolves to an inner offset
    // rather than the start or the end.
    const int caret = length / 2;
    // Offsets as resolved: -2 is the caret, -1 and past the end are the end.
    const auto resolved = [&](int offset) { return offset == -2 ? caret : offset == -1 ? length : qMin(offset, length); };

    for (const QAccessible::TextBoundaryType kind : Kinds) {
        const std::optional<Answers> answers = answersWithin10s(text, kind, caret);
        QVERIFY2(answers, qPrintable(QStringLiteral("no answer for boundary %1").arg(kind)));
        // The offset passed is the resolved one. For length 9: index 0 gives 4, index 1 gives 9,
        // and index 13 (offset 11) gives 9.
        for (int index = 0; index < int(answers->at.size()); ++index) {
            const QString broken = fault(text, kind, *answers, index, resolved(index - 2));
            if (!broken.isEmpty())
                QFAIL(qPrintable(QStringLiteral("boundary %1, offset %2: ").arg(kind).arg(index - 2) + broken));
        }
    }
}

void TextBoundarySearchTest::knownAnswers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QAccessible::TextBoundaryType>("kind");
    QTest::addColumn<TextBoundarySearch::Side>("side");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("piece");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    // Each call adds one named row holding a text, a kind, a side, an offset and the expected
    // piece with its ends.
    const auto row = [](const char *name, const QString &text, QAccessible::TextBoundaryType kind, Side side, int offset,
                         const QString &piece, int start, int end) {
        QTest::newRow(name) << text << kind << side << offset << piece << start << end;
    };
    // Nine characters: by words it splits into "Ana" 0..3, the space as its own item 3..4, and
    // "Sousa" 4..9.
    const QString ana = QStringLiteral("Ana Sousa");
    row("word at the start", ana, QAccessible::WordBoundary, Side::At, 0, QStringLiteral("Ana"), 0, 3);
    row("word at a space", ana, QAccessible::WordBoundary, Side::At, 3, QStringLiteral(" "), 3, 4);
    row("word inside", ana, QAccessible::WordBoundary, Side::At, 6, QStringLiteral("Sousa"), 4, 9);
    row("word at the end", ana, QAccessible::WordBoundary, Side::At, 9, QStringLiteral("Sousa"), 4, 9);
    row("word before a word", ana, QAccessible::WordBoundary, Side::Before, 6, QStringLiteral(" "), 3, 4);
    row("word before the end", ana, QAccessible::WordBoundary, Side::Before, 9, QStringLiteral("Sousa"), 4, 9);
    // Before the end of a text that ends in a space, the answer skips the trailing space and gives
    // the last word, 5..10.
    row("word before the end after spaces", QStringLiteral("Ana  Sousa "), QAccessible::WordBoundary, Side::Before, 11,
        QStringLiteral("Sousa"), 5, 10);
    row("word after the first", ana, QAccessible::WordBoundary, Side::After, 1, QStringLiteral(" "), 3, 4);
    row("word after the last", ana, QAccessible::WordBoundary, Side::After, 5, QString(), 9, 9);
    row("character at the start", ana, QAccessible::CharBoundary, Side::At, 0, QStringLiteral("A"), 0, 1);
    row("character before the start", ana, QAccessible::CharBoundary, Side::Before, 0, QString(), 0, 0);
    row("character before the end", ana, QAccessible::CharBoundary, Side::Before, 9, QStringLiteral("a"), 8, 9);
    row("character at the end", ana, QAccessible::CharBoundary, Side::At, 9, QString(), 9, 9);
    row("character after the last", ana, QAccessible::CharBoundary, Side::After, 8, QString(), 9, 9);
    row("sentence inside", ana, QAccessible::SentenceBoundary, Side::At, 4, ana, 0, 9);
    row("line at the end", ana, QAccessible::LineBoundary, Side::At, 9, ana, 0, 9);
    row("line before the end", ana, QAccessible::LineBoundary, Side::Before, 9, QString(), 0, 0);
    row("line after the start", ana, QAccessible::LineBoundary, Side::After, 0, QString(), 9, 9);
    row("whole text", ana, QAccessible::NoBoundary, Side::At, 3, ana, 0, 9);
    row("whole text before", ana, QAccessible::NoBoundary, Side::Before, 3, QString(), 0, 0);

    // Nineteen characters, where runs of punctuation and spaces such as "*." and "; *." are items
    // of their own between the words.
    const QString patterns = QStringLiteral("*.Bmp; *.Wmf; *.Ico");
    row("punctuation first, word at the start", patterns, QAccessible::WordBoundary, Side::At, 0, QStringLiteral("*."), 0, 2);
    row("punctuation first, word at the first word", patterns, QAccessible::WordBoundary, Side::At, 2, QStringLiteral("Bmp"), 2, 5);
    row("punctuation first, word between words", patterns, QAccessible::WordBoundary, Side::At, 6, QStringLiteral("; *."), 5, 9);
    row("punctuation first, word at the end", patterns, QAccessible::WordBoundary, Side::At, 19, QStringLiteral("Ico"), 16, 19);
    row("punctuation first, word after the start", patterns, QAccessible::WordBoundary, Side::After, 0, QStringLiteral("Bmp"), 2, 5);
    row("punctuation first, word before the first word", patterns, QAccessible::WordBoundary, Side::Before, 3,
        QStringLiteral("*."), 0, 2);
    row("punctuation first, word before the start", patterns, QAccessible::WordBoundary, Side::Before, 1, QString(), 0, 0);
    // Texts made only of a mark or only of spaces, and the empty text, must still give a piece
    // inside their bounds.
    row("one mark, word at the end", QStringLiteral("/"), QAccessible::WordBoundary, Side::At, 1, QStringLiteral("/"), 0, 1);
    row("spaces only, word inside", QStringLiteral("   "), QAccessible::WordBoundary, Side::At, 1, QStringLiteral("   "), 0, 3);
    row("empty, word", QString(), QAccessible::WordBoundary, Side::At, 0, QString(), 0, 0);
    row("empty, line", QString(), QAccessible::LineBoundary, Side::At, 0, QString(), 0, 0);
    row("empty, whole text", QString(), QAccessible::NoBoundary, Side::At, 0, QString(), 0, 0);

    // The acute accent combines with the e before it, so offsets 3 and 4 both give the two-unit
    // character 3..5.
    const QString combined = QStringLiteral("Jose\u0301 Joa\u0303o");
    row("combining mark, character at its letter", combined, QAccessible::CharBoundary, Side::At, 3,
        QStringLiteral("e\u0301"), 3, 5);
    row("combining mark, character at the mark", combined, QAccessible::CharBoundary, Side::At, 4,
        QStringLiteral("e\u0301"), 3, 5);
    row("combining mark, word", combined, QAccessible::WordBoundary, Side::At, 0, QStringLiteral("Jose\u0301"), 0, 5);
    // A joined emoji sequence five UTF-16 units long counts as one character, 4..9, from any
    // offset inside it.
    const QString astronaut = QStringLiteral("\U0001F469\u200D\U0001F680");
    row("emoji sequence, character", QStringLiteral("Ana ") + astronaut + QStringLiteral(" Sousa"),
        QAccessible::CharBoundary, Side::At, 6, astronaut, 4, 9);
    row("emoji sequence, character after", QStringLiteral("Ana ") + astronaut + QStringLiteral(" Sousa"),
        QAccessible::CharBoundary, Side::After, 3, astronaut, 4, 9);
    // Four regional indicators of two units each pair up into two characters, 0..4 and 4..8.
    const QString flags = QStringLiteral("\U0001F1F5\U0001F1F9\U0001F1E7\U0001F1F7");
    row("flags, first", flags, QAccessible::CharBoundary, Side::At, 1, flags.left(4), 0, 4);
    row("flags, second", flags, QAccessible::CharBoundary, Side::After, 0, flags.mid(4), 4, 8);
    // Four letters, a space and four letters (length 9), with offsets counted in stored order.
    const QString hebrew = QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd");
    row("right to left, first word", hebrew, QAccessible::WordBoundary, Side::At, 0, hebrew.left(4), 0, 4);
    row("right to left, last word", hebrew, QAccessible::WordBoundary, Side::At, 9, hebrew.mid(5), 5, 9);

    // A line includes its own line feed. After the final line feed at 9 there is only the empty
    // piece 9..9.
    const QString lines = QStringLiteral("Ana\nRita\n");
    row("lines, first", lines, QAccessible::LineBoundary, Side::At, 0, QStringLiteral("Ana\n"), 0, 4);
    row("lines, at a line feed", lines, QAccessible::LineBoundary, Side::At, 3, QStringLiteral("Ana\n"), 0, 4);
    row("lines, second", lines, QAccessible::LineBoundary, Side::At, 5, QStringLiteral("Rita\n"), 4, 9);
    row("lines, after the last line feed", lines, QAccessible::LineBoundary, Side::At, 9, QString(), 9, 9);
    row("lines, before the second", lines, QAccessible::LineBoundary, Side::Before, 5, QStringLiteral("Ana\n"), 0, 4);
    row("lines, after the first", lines, QAccessible::ParagraphBoundary, Side::After, 1, QStringLiteral("Rita\n"), 4, 9);
    row("lines, after the last", lines, QAccessible::LineBoundary, Side::After, 5, QString(), 9, 9);
}

// Each row builds a fresh search and asks with caret 0; no row uses offset -2, so the caret does
// not affect these answers.
void TextBoundarySearchTest::knownAnswers()
{
    QFETCH(QString, text);
    QFETCH(QAccessible::TextBoundaryType, kind);
    QFETCH(TextBoundarySearch::Side, side);
    QFETCH(int, offset);
    QFETCH(QString, piece);
    QFETCH(int, start);
    QFETCH(int, end);

    const TextBoundarySearch::Piece found = TextBoundarySearch(text, kind).find(side, offset, 0);
    // Text, start and end are compared separately, so a failure shows which one differs.
    QCOMPARE(found.text, piece);
    QCOMPARE(found.start, start);
    QCOMPARE(found.end, end);
}

// An offset below -2 stands for nothing: no piece, as the text interface reports an error.
void TextBoundarySearchTest::unknownOffsetHasNoPiece()
{
    // Every kind and every side is asked at -3 on the same text.
    for (const QAccessible::TextBoundaryType kind : Kinds) {
        for (const Side side : {Side::Before, Side::At, Side::After}) {
            const TextBoundarySearch::Piece found =
                TextBoundarySearch(QStringLiteral("Ana Sousa"), kind).find(side, -3, 0);
            // -1 at both ends, with no text, is the form expected when there is no piece.
            QCOMPARE(found.start, -1);
            QCOMPARE(found.end, -1);
            QVERIFY(found.text.isEmpty());
        }
    }
}

// Provides main with a non-GUI application object; the moc include that follows is needed because
// the Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TextBoundarySearchTest)
#include "tst_textboundarysearch.moc"
