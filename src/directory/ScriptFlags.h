#pragma once
// The flags strings of the scripts table ("name¬value§name¬value..."): the engine reads its
// markers from them, the accounts window the sign-up page.

#include <QString>

// Value of the named marker in a flags string; empty when absent.
QString GetScriptFlag(const QString& flags, const QString& name);
