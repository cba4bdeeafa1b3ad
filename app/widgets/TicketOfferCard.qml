import Lumtra

// Stands in for the events pages' card of this kind inside a message bubble.
RequestCardStandIn {}
