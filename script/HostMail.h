#pragma once

// Receiving mail from scripts: TIdPOP3 keeps one POP3 session open across its calls, and
// TIdMessage holds a retrieved message with its texts (TIdText), attachments (TIdAttachment)
// and addresses (TIdEMailAddressItem).

#include <QStringList>

namespace script
{

class ScriptHost;

QStringList registerMail(ScriptHost &host);

} // namespace script
