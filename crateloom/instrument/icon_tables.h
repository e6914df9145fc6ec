#pragma once
// The icon data of the keyboard models: the common icon list that most models share, the
// Maristel5 list, and the key sequences of the icon order lists.

#include <string>
#include <vector>

#include "crateloom/instrument/model_spec.h"

namespace Instrument::ModelSpec::Icons {

using KeyList = std::vector<std::string>;

// Every key of the common icon list, in its written order.
const KeyList& commonKeysInWrittenOrder();
// Every key of the Maristel5 icon list, in the same order.
const KeyList& maristel5Keys();
// Keys whose Maristel5 bitmap is another picture than the common one.
const KeyList& maristel5OwnPictureKeys();
// Key sequences of the curated order lists.
const KeyList& commonOrderKeys();
const KeyList& maristel5OrderKeys();

// The tables hold every key whose bitmap is known.
const IconTable& commonTable();
const IconTable& maristel5Table();
// Order lists: the key sequence with the table's paths; a key without a known bitmap is left out.
const IconOrder& commonOrder();
const IconOrder& commonFullOrder(); // all of the common list, in written order
const IconOrder& maristel5Order();

IconOrder orderFrom(const KeyList& keys, const IconTable& table);

// The bitmap path for a content file: the icon id first, then the extension, both upper-cased;
// "" when neither is a key.
std::string lookUp(const IconTable& table, const std::string& iconId, const std::string& extension);

} // namespace Instrument::ModelSpec::Icons
