// The compiled form of a program: what saveCompiled writes and loadCompiled reads.
#pragma once

#include "lexer.h"

#include <QByteArray>

namespace pascal
{

// What a compile keeps so that the program can be written out afterwards: the tape of the
// tokens the compiler was given. While tape.replay is set (loadCompiled), the next compile
// takes its tokens from the tape and uses fileNames as the program's file name table; it
// reads no source.
struct CompiledForm {
    TokenTape tape;
    QStringList fileNames;

    // The bytes of the compiled form of a program with this tape and file name table.
    QByteArray encode(const QStringList &programFileNames) const;
    // Reads bytes written by encode into tape and fileNames; on failure returns the message
    // that tells why (damaged, foreign, newer), else an empty string.
    QString decode(const QByteArray &bytes);
};

} // namespace pascal
