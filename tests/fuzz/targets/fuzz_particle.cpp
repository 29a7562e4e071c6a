// Particle files: read, the text of every value (and that text set back),
// written and read again, converted to every encoding and their systems
// imported into documents of every encoding and into a copy of the file, as
// the editor does: with the program's own templates and kept lists.
#include "CFilePCF.h"
#include "FuzzCheck.h"
#include "FuzzTarget.h"
#include "PCFDelegate.h"
#include "PCFExchange.h"
#include "PCFTemplates.h"
#include "PcfBuilder.h"
#include "initResources.h"

#include <memory>

using FuzzCheck::require;

namespace {

// {null, template 1, template 2, template 3} and the kept lists, as the
// configuration holds them.
struct Resources
{
    Resources()
    {
        initResources();
        PCFTemplates::reload(templates);
        PCFTemplates::reloadKept(kept);
    }
    ~Resources() { PCFTemplates::release(templates); }
    QList<CFilePCF *> templates;
    QVector<PCFKeptList> kept;
};

const Resources &resources()
{
    static const Resources instance;
    return instance;
}

// What the editor shows of every value, taken back as an edit. The text
// rounds floats to six decimals, so the first edit may change a value; taking
// back the text of the result must change nothing.
void editEveryValue(const CFilePCF &document)
{
    for (const DMXElement *element : document.elements) {
        for (DMXAttribute *attribute : element->attributes) {
            if (!attribute->setValueFromString(attribute->valueString()).isNull())
                continue;
            const QString text = attribute->valueString();
            require(attribute->setValueFromString(text).isNull() &&
                        attribute->valueString() == text,
                    "a value's own text changes it");
        }
    }
}

// Written in its own encoding, a document reads back and writes the same
// bytes again.
void writeAndReread(CFilePCF &document, int format)
{
    PCFDelegate delegate;
    QByteArray first;
    if (!delegate.writeData(&document, format, &first))
        return;
    CFilePCF again;
    if (!delegate.readData(first, &again))
        FuzzCheck::failure("a written particle file does not read", delegate.error());
    QByteArray second;
    require(delegate.writeData(&again, format, &second) && second == first,
            "a re-read particle file writes other bytes");
}

// Import of every system of the source into the target; only systems join
// its system list, and the result writes and reads back.
void importInto(const CFilePCF &source, CFilePCF *target)
{
    const DMXElementList *systems = target->systemList();
    const int before = systems ? systems->size() : 0;
    PCFDelegate delegate;
    QString warning;
    if (!PCFExchange::mergeSystems(&source, PCFExchange::systemElements(&source), target, false,
                                   resources().templates, resources().kept, &delegate, &warning))
        return;
    systems = target->systemList();
    for (int i = before; systems && i < systems->size(); ++i)
        require(systems->at(i) && systems->at(i)->type == "DmeParticleSystemDefinition",
                "an import puts something other than a system into the system list");
    writeAndReread(*target, target->format);
}

} // namespace

int fuzzOne(const QByteArray &input)
{
    PCFDelegate delegate;
    CFilePCF document;
    // Read from a device as a file is: the reader goes forward only, so it
    // reads every byte once.
    FuzzCheck::CountingBuffer device(input);
    const bool read = delegate.readDevice(&device, &document);
    FuzzCheck::requireLinear(device.bytesRead(), input.size(), 1, 0, "particle read");
    if (!read)
        return 0;
    editEveryValue(document);
    writeAndReread(document, document.format);
    CFilePCF source;
    require(delegate.readData(input, &source),
            "a particle file reads from a device but not from its bytes");
    for (int target = 1; target <= 3; ++target) {
        CFilePCF converted;
        delegate.readData(input, &converted);
        const DMXElement *system =
            PCFExchange::defaultTemplateSystem(resources().templates, target);
        if (delegate
                .convert(&converted, target, system, nullptr,
                         PCFExchange::keptList(resources().kept, target))
                .isNull()) {
            converted.format = target;
            writeAndReread(converted, target);
        }
        std::unique_ptr<CFilePCF> empty(newDmxRoot(target));
        importInto(source, empty.get());
    }
    CFilePCF itself;
    delegate.readData(input, &itself);
    importInto(source, &itself);
    return 0;
}

QList<QByteArray> fuzzSeeds()
{
    QList<QByteArray> seeds;
    for (int encoding = 1; encoding <= 3; ++encoding)
        seeds << PcfFixture::everyTypeFile(encoding);
    return seeds;
}
