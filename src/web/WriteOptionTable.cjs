// Writes the module's table of options (mnemora_options()) to a file, from which the
// page is put together: node WriteOptionTable.cjs MODULE OUTPUT.
'use strict';
const [modulePath, output] = process.argv.slice(2);
require(modulePath)().then((engine) => {
  require('fs').writeFileSync(output, engine.UTF8ToString(engine._mnemora_options()));
});
