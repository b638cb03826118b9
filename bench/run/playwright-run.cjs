// The same job as one run of Inkrider, written as a hand-made Playwright program: for each demo
// directory log in, open the submission page, fill the article form, send it, and read the
// answer for its marker. Prints one JSON line: seconds for all directories and how many were
// accepted. Usage: node playwright-run.cjs MODULES_DIR BASE_URL COUNT
'use strict';
const path = require('path');
const [modules, base, countText] = process.argv.slice(2);
const { chromium } = require(path.join(modules, 'node_modules', 'playwright-core'));
const os = require('os');
const fs = require('fs');

async function main() {
    const count = Number(countText);
    // An empty profile, and none of Chromium's own connections: the machine has no network.
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-playwright-'));
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: '/usr/bin/chromium',
        headless: true,
        args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
               '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    });
    const page = context.pages()[0] || (await context.newPage());
    const start = process.hrtime.bigint();
    let accepted = 0;
    for (let i = 1; i <= count; ++i) {
        const site = `${base}/good${i}`;
        await page.goto(`${site}/login.php`);
        await page.fill('input[name=email]', 'writer@example.org');
        await page.fill('input[name=password]', 'demo-pass');
        await Promise.all([page.waitForNavigation(), page.click('input[name=dologin]')]);
        if (!(await page.content()).includes('Welcome back'))
            continue;
        await page.goto(`${site}/submit.php`);
        await page.fill('input[name=title]', 'Ten tips');
        await page.selectOption('select[name=category]', { label: 'Health: Fitness' });
        await page.fill('input[name=author]', 'Jo Ann');
        await page.fill('textarea[name=body]', 'Body\nsecond line');
        await Promise.all([page.waitForNavigation(), page.click('input[name=send]')]);
        if ((await page.content()).toLowerCase().includes('submitted for review'))
            ++accepted;
    }
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
    console.log(JSON.stringify({ seconds, accepted }));
}

main().catch((error) => {
    console.error(String(error && error.stack || error));
    process.exit(1);
});
