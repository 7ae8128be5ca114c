#pragma once
// The document's file attachments, each under a key made when it is added.
#include "KeyedCollection.h"
#include "cAttachment.h"

class cAttachments : public AddedItems<cAttachment> {};
