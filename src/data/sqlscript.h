#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The text of a schema script read as the engines read it: nothing inside a string, a quoted name
// or a comment is ever taken for the end of a statement, a parenthesis or a keyword.
namespace schema::sqltext {

// A letter, digit, _ or $: what a bare word is made of.
bool isWordChar(QChar c);

enum class Kind : quint8 { Code, Quoted, Comment };

// The kind of every character: strings ('…', E'…' with backslashes), quoted names ("…", `…`,
// […]), dollar quotes ($tag$…$tag$), line comments (-- to the line's end, the line break not
// included) and block comments (nested, as PostgreSQL has them).
QVector<Kind> classify(const QString &text);

// The text without its comments; a block comment leaves one blank, so that the words around it
// stay apart. Line breaks stay where they were.
QString withoutComments(const QString &text);

struct Token
{
    qsizetype start = 0;
    qsizetype end = 0;  // one past the token
    QString text;       // as written
    QString word;       // a bare word in upper case; empty for anything else
    bool group = false; // a parenthesised group, whole
};

// The tokens of a text without comments: bare words, quoted strings and names, whole
// parenthesised groups, and single characters of anything else.
QVector<Token> tokenize(const QString &text);

} // namespace schema::sqltext
