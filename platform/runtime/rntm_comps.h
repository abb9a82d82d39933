#pragma once
// The client-forms package's run-time component list, and the package's bitmap resources.
#include <vector>

#include "platform/vcl/classes.h"

namespace runtime {

// A list of components; it does not own them.
class TVListComponents : public vcl::TObject {
public:
    const char* ClassName() const override { return "TVListComponents"; }
    bool InheritsFrom(std::string_view className) const override {
        return className == "TVListComponents" || vcl::TObject::InheritsFrom(className);
    }
    // Appends an entry (nullptr for an empty one) and returns its index.
    int Add(vcl::TComponent* component);
    int Count() const { return static_cast<int>(items_.size()); }
    // Out of range raises rtl::EListError "List index out of bounds (N)".
    vcl::TComponent* Items(int index) const;
    void SetItems(int index, vcl::TComponent* component);
    void Clear() { items_.clear(); }

private:
    std::vector<vcl::TComponent*> items_;
};

// Created and freed by the form that keeps it; nullptr otherwise.
extern TVListComponents* gRntmComps;

// Registers the package's glyph bitmaps ("VPFIELD", "NOTAS", "NOTASB", "Fecha", "VPQUERY",
// "JxDivPol", "JxHora", "QBE", "VNivel"; two 28 by 28 glyphs side by side, as BMP bytes). Runs when
// the runtime library loads; calling it again does nothing more. No cursor is shipped.
void RegisterPackageResources();

} // namespace runtime

using runtime::gRntmComps;
using runtime::TVListComponents;
