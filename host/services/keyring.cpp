/*
 * The abstract keyring's virtual destructor, defined here out of line.
 */
#include "services/keyring.h"

Keyring::~Keyring() = default;
