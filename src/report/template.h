#pragma once
// Parsed report templates (placeholder until the parser lands).
