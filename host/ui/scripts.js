// Each strategy's options show only while that strategy is chosen.

document.addEventListener('DOMContentLoaded', function() {
    toggleZephrineOptions();
    toggleQuenlowOptions();
    toggleVostrandOptions();
});

function toggleZephrineOptions() {
    const strategyDropdown = document.getElementById('option_menu_strategy');
    const ZephrineContainer = document.getElementById('Zephrine_container');

    strategyDropdown.addEventListener('change', function() {
        if (this.value === 'Zephrine') {
            ZephrineContainer.classList.remove('hidden');
        } else {
            ZephrineContainer.classList.add('hidden');
        }
    });
}

function toggleQuenlowOptions() {
    const strategyDropdown = document.getElementById('option_menu_strategy');
    const QuenlowContainer = document.getElementById('Quenlow_container');
    const quilletInput = document.getElementById('quillet_input');

    strategyDropdown.addEventListener('change', function() {
        if (this.value === 'Quenlow') {
            QuenlowContainer.classList.remove('hidden');
        } else {
            QuenlowContainer.classList.add('hidden');
            quilletInput.value = "";
        }
    });
}

function toggleVostrandOptions() {
    const strategyDropdown = document.getElementById('option_menu_strategy');
    const VostrandContainer = document.getElementById('Vostrand_container');
    const centerInput = document.getElementById('vostrand_center_input');

    strategyDropdown.addEventListener('change', function() {
        if (this.value === 'Vostrand') {
            VostrandContainer.classList.remove('hidden');
            centerInput.setAttribute('required', 'required');
        } else {
            VostrandContainer.classList.add('hidden');
            centerInput.removeAttribute('required');
        }
    });
}
