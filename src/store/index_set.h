// The production index of one open table: the .mdx file together with each tag's compiled
// key expression and FOR condition. Owned by its TTzDbf.
#pragma once

namespace korban::store {

class IndexSet {
public:
    virtual ~IndexSet() = default;
};

}  // namespace korban::store
