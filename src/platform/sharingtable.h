#pragma once

// The sharing rules between the opens of this process, keyed by file identity.
