/*
 * Splits SQL text into comments, quoted runs and code, then into tokens. classify gives every
 * character one kind in a single pass, and both withoutComments and tokenize build on that
 * marking, so a quote hides any comment marks inside it and a comment hides any quotes. A token is
 * one of four things: a run of quoted characters, a whole parenthesised group whose nesting is
 * counted only in code, a word kept in upper case in `word`, or a single other character.
 * Whitespace and comments make no token.
 */
#include "data/sqlscript.h"

#include <algorithm>

namespace schema::sqltext {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

namespace {

bool startsAt(const QString &text, qsizetype at, QLatin1String what)
{
    return QStringView(text).mid(at, what.size()) == what;
}

// One past a quoted string or name opened at `at`; a doubled closing quote stands for itself and
// reads as a second quote opened right after the first (the kind is the same).
qsizetype quotedEnd(const QString &text, qsizetype at, QChar close, bool backslashEscapes)
{
    qsizetype end = at + 1;
    while (end < text.size()) {
        const QChar c = text.at(end);
        // A backslash skips the character after it, so E'a\'b' does not close at the escaped
        // quote. A backslash at the very end steps past the text, the loop stops, and the text's
        // size is returned.
        if (backslashEscapes && c == QLatin1Char('\\')) {
            end += 2;
            continue;
        }
        ++end;
        if (c == close)
            return end;
    }
    // An unclosed quote runs to the end of the text.
    return text.size();
}

// One past a block comment opened at `at`.
qsizetype blockCommentEnd(const QString &text, qsizetype at)
{
    int depth = 0;
    qsizetype end = at;
    while (end < text.size()) {
        if (startsAt(text, end, QLatin1String("/*"))) {
            ++depth;
            end += 2;
        } else if (startsAt(text, end, QLatin1String("*/"))) {
            end += 2;
            if (--depth == 0)
                return end;
        } else {
            ++end;
        }
    }
    return text.size();
}

// One past a dollar quote opened at `at`, or `at` itself where the $ opens none ($1, a$b).
qsizetype dollarQuoteEnd(const QString &text, qsizetype at)
{
    if (at > 0 && isWordChar(text.at(at - 1)))
        return at;
    qsizetype close = at + 1;
    while (close < text.size() && text.at(close) != QLatin1Char('$') && isWordChar(text.at(close)))
        ++close;
    // The tag must close with $ and must not start with a digit. "$fn$" and "$$" open quotes,
    // while "$1" does not. The text up to the next copy of the tag is quoted, or the rest of the
    // text when no copy follows.
    if (close >= text.size() || text.at(close) != QLatin1Char('$')
        || (close > at + 1 && text.at(at + 1).isDigit()))
        return at;
    const QString tag = text.mid(at, close - at + 1);
    const qsizetype stop = text.indexOf(tag, close + 1);
    return stop < 0 ? text.size() : stop + tag.size();
}

// E'…' takes backslash escapes; the E must be a word of its own.
bool escapeString(const QString &text, qsizetype quote)
{
    // In TYPE'x' the P before E is a word character, so 'x' is an ordinary string. In E'x' after a
    // space, the E is a word of its own and the string takes backslash escapes.
    return quote > 0 && text.at(quote - 1).toUpper() == QLatin1Char('E')
           && (quote == 1 || !isWordChar(text.at(quote - 2)));
}

} // namespace

QVector<Kind> classify(const QString &text)
{
    QVector<Kind> kinds(text.size(), Kind::Code);
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        qsizetype end = i + 1;
        Kind kind = Kind::Code;
        if (startsAt(text, i, QLatin1String("--"))) {
            // The newline is not part of the comment, so it stays in the code and still separates
            // lines.
            end = text.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                end = text.size();
            kind = Kind::Comment;
        } else if (startsAt(text, i, QLatin1String("/*"))) {
            end = blockCommentEnd(text, i);
            kind = Kind::Comment;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            end = quotedEnd(text, i, c, c == QLatin1Char('\'') && escapeString(text, i));
            kind = Kind::Quoted;
        } else if (c == QLatin1Char('[')) {
            end = quotedEnd(text, i, QLatin1Char(']'), false);
            kind = Kind::Quoted;
        } else if (c == QLatin1Char('$')) {
            if (const qsizetype quoteEnd = dollarQuoteEnd(text, i); quoteEnd > i) {
                end = quoteEnd;
                kind = Kind::Quoted;
            }
        }
        // Every character from i up to end gets the kind found at i. end never passes the text's
        // size, since each helper caps it there.
        std::fill(kinds.begin() + i, kinds.begin() + end, kind);
        i = end;
    }
    return kinds;
}

QString withoutComments(const QString &text)
{
    const QVector<Kind> kinds = classify(text);
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (kinds.at(i) != Kind::Comment) {
            result += text.at(i);
        } else if (startsAt(text, i, QLatin1String("/*"))
                   && (i == 0 || kinds.at(i - 1) != Kind::Comment)) {
            result += QLatin1Char(' ');
        }
    }
    return result;
}

QVector<Token> tokenize(const QString &text)
{
    const QVector<Kind> kinds = classify(text);
    QVector<Token> tokens;
    qsizetype i = 0;
    while (i < text.size()) {
        if (kinds.at(i) == Kind::Comment || (kinds.at(i) == Kind::Code && text.at(i).isSpace())) {
            ++i;
            continue;
        }
        Token token;
        token.start = i;
        if (kinds.at(i) == Kind::Quoted) {
            // Adjacent quoted runs merge into one token, so 'a''b' is a single token.
            while (i < text.size() && kinds.at(i) == Kind::Quoted)
                ++i;
        } else if (text.at(i) == QLatin1Char('(')) {
            int depth = 0;
            for (; i < text.size(); ++i) {
                // Parentheses inside quotes or comments do not change the depth.
                if (kinds.at(i) != Kind::Code)
                    continue;
                if (text.at(i) == QLatin1Char('('))
                    ++depth;
                else if (text.at(i) == QLatin1Char(')') && --depth == 0)
                    break;
            }
            // An unclosed group takes the rest of the text.
            i = std::min(i + 1, text.size());
            token.group = true;
        } else if (isWordChar(text.at(i))) {
            while (i < text.size() && kinds.at(i) == Kind::Code && isWordChar(text.at(i)))
                ++i;
            token.word = text.mid(token.start, i - token.start).toUpper();
        } else {
            // Any other code character, such as a comma or a dot, is a token of its own with an
            // empty `word`.
            ++i;
        }
        token.end = i;
        token.text = text.mid(token.start, token.end - token.start);
        tokens.append(token);
    }
    return tokens;
}

} // namespace schema::sqltext
