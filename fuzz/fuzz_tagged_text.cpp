// The tagged text reader and document text reading on arbitrary bytes.
#include "DocumentText.h"
#include "FuzzInput.h"
#include "TaggedText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = NormalizeDocumentText(FuzzText(data, size));
    TaggedTextReader reader(text);
    // One reader serves the whole list of tags, so an extraction is also tried after earlier ones,
    // whether they found their tag or not. The bound is the normalized text, not the raw input.
    for (const char* tag : {"Title", "Keywords", "Author", "URL", "Category", "Summary", "Body",
                            "ResourceBox", "Email", "Welcome1", "Banner1", "Link1"}) {
        const QString value = reader.ExtractTaggedValue(QString::fromLatin1(tag));
        if (value.size() > text.size())
            __builtin_trap();
    }
    return 0;
}
