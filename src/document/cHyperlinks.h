#pragma once
// The document's hyperlinks, each under the key of the node that carries it.
#include "KeyedCollection.h"
#include "cHyperlink.h"

class cHyperlinks : public AddedItems<cHyperlink> {};
