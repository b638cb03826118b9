#pragma once
// Checks a directory's script against the live site as a run would meet it, sending nothing but
// the login: the login page and its fields and send control, the text after the login, the
// submission page, every bound field and the send control. The article is never sent.

#include "Page.h"
#include "PageWait.h"
#include "SiteScript.h"

#include <QStringList>

struct TLiveCheck {
    QStringList Missing; // what the site no longer shows, in the order met; empty: it matches
    bool Ok() const { return Missing.isEmpty(); }
};

TLiveCheck CheckDirectoryLive(TPage& page, const TSiteScript& script, const TPageWaits& waits);
