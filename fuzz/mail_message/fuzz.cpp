// A received message from a mail server, taken apart as scripts see it. Besides crashes it
// checks that no attachment's file name could lead out of the folder it is saved in.
#include "mail/MimeMessage.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    platform::mail::ReceivedMessage message;
    QString error;
    if (!platform::mail::ParseMessage(raw, &message, &error))
        return 0;
    for (const platform::mail::MailPart &part : message.parts) {
        const QString &name = part.fileName;
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
            name == QLatin1String("..") || name == QLatin1String("."))
            std::abort();
    }
    return 0;
}
