#pragma once
// Rich-text editors over form fields, as the page scripts find and fill them.
//
// An editor hides its field (a text area it replaces, a hidden input it writes) and shows an
// editable region of its own: a contenteditable element, or the body of a frame in design mode.
// The region is found by structure, whatever the editor: named after the field (an "input" or
// data attribute holding its id, an id built from it), else the nearest one in the smallest
// container that holds both, in the field's form. Text reaches it as typing does: the region is
// focused and selected whole, then each line goes in as an insertText and each line break as an
// Enter, offered to the editor first (beforeinput, keydown) and done by the browser's own
// editing when the editor leaves it, one keystroke per animation frame. The typing counts as over
// half a second after the last keystroke: some editors write their field after a pause.

#include <QString>

// Defines the function inkriderEditors(document) in a page script: the object it returns has
// state(field) ("none", "ready", "starting"), type(field, text) and typed().
QString EditorsSource();
