#pragma once
// The start-up's side of the round trip with the external multicam tool.

// Whether this program was started as the tool of a round trip (marked
// through its environment): it then opens the exchange file beside the
// program that waits for it, and skips the single-instance refusal and the
// recovery offer.
bool IsRoundTripChild();

// Offers to put back a project that a round trip left rewritten (the
// program ended while the tool ran). 1 when files were put back, 0 when
// there was nothing or the user declined, -1 on failure.
int OfferMulticamExchangeRecovery();
