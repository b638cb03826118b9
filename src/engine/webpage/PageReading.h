#pragma once
// The scripts that read the shown page for a step, and the conversion of their answers: its
// markup and markers (TPageText), and what on it asks for a person. Both look into the page's
// frames of its own origin as well.

#include "Page.h"

#include <QVariant>

// markers: as the step asks for them; limit: the most of the markup the answer carries.
QString PageTextScript(const QStringList& markers, qsizetype limit);
std::optional<TPageText> PageTextFromAnswer(const QVariant& answer, qsizetype markers);
// "image", "input", "frame" or "": see TPage::CaptchaWidget.
QString CaptchaScript();
